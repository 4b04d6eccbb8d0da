// Runs a program as a child process and measures it from the moment it is
// spawned to the moment it has exited, as a person starting it would, or to
// the moment it has written a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel::bench {

struct ChildResult {
  int exitCode = -1;   // -1 when the child did not exit normally
  double seconds = 0;  // wall time from spawn to exit
  std::string output;  // what the child wrote to its standard output
  // With a watched file: from spawn to the child's first close of that file
  // after writing it; nullopt when it never wrote it.
  std::optional<double> secondsToFile;
};

// argv[0] is the program's path. `environment` entries ("NAME=value") are put
// over the benchmark's own environment. Standard error passes through. Fails
// with a platform::Error when the program cannot be started.
ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// As RunChild, and also notes when the child closes `watchedFile` after
// writing it (inotify on its folder, which must exist): for a program that
// writes a picture of its first painted frame, the time to that frame plus
// the picture's encoding, without the time it takes to exit.
ChildResult RunChildWatching(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                             const std::string& watchedFile);

// The value of "name=VALUE" on a line of the output, or "" when there is none.
std::string OutputValue(const std::string& output, const std::string& name);

}  // namespace ostrel::bench
