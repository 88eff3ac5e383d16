#pragma once
// Addresses handed to the web browser.

#include <string>

namespace platform {

// The address the browser loads: as given when it names a scheme the browser knows, else
// taken as an http address ("host/path" becomes "http://host/path").
std::string browserAddress(const std::string& address);

}  // namespace platform
