#pragma once
// Errors raised by the platform. A handler that does not catch one hands it to the
// dispatcher, whose standard report names it in a message box.

#include <stdexcept>
#include <string>

namespace platform {

class RuntimeError : public std::runtime_error {
public:
    // number: the error's number as the report shows it (53: file not found, ...).
    RuntimeError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// Error numbers the platform raises.
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrPermissionDenied = 70;
inline constexpr int kErrInvalidProcedureCall = 5;
inline constexpr int kErrComponent = 429;  // a component could not be created
inline constexpr int kErrInvalidFormat = 321;

}  // namespace platform
