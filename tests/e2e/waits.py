"""Waiting in the end-to-end tests: every wait polls a condition with a deadline, never a
fixed sleep."""

import time


def wait_until(condition, timeout, what, interval=0.05):
    """Polls condition() until it returns something true and returns that value.

    Raises AssertionError naming `what` (a text, or a callable giving one, called at the
    deadline, for example to describe the last state seen) when `timeout` seconds pass.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            description = what() if callable(what) else what
            raise AssertionError(f"timed out after {timeout:g}s: {description}")
        time.sleep(interval)


def holds_throughout(condition, period, interval=0.05):
    """True when condition() stays true during `period` seconds.

    Only for checking that something does NOT happen: after a step that must already
    have had its effect (see the tests), a short period covers processes that are still
    starting.
    """
    deadline = time.monotonic() + period
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(interval)
    return bool(condition())
