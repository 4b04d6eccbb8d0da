// A private temporary folder (under TMPDIR, else /tmp), removed with all it
// holds when the object goes.
#pragma once

#include <string>

namespace ostrel::bench {

class TempFolder {
 public:
  TempFolder();  // fails with a platform::Error when the folder cannot be made
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace ostrel::bench
