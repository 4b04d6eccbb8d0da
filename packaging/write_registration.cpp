// Writes the registration file that an install ships: the component's
// sections of the registry file, naming the installed libOstrel.so, written
// by the same code as DllRegisterServer, so that the file a host reads has
// the registry's own form. Run at install time, never installed.
//   ostrel_write_registration FILE LIBRARY
#include <filesystem>
#include <iostream>

#include "entry/registration.h"
#include "platform/error.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: ostrel_write_registration FILE LIBRARY\n";
    return 2;
  }
  try {
    std::error_code ec;
    std::filesystem::remove(argv[1], ec);  // the file holds the component's sections only
    ostrel::entry::RegisterServer(argv[1], argv[2]);
  } catch (const ostrel::platform::Error& error) {
    std::cerr << "ostrel_write_registration: " << error.Description() << "\n";
    return 1;
  }
  return 0;
}
