// What the drop helper spanrel-drop needs of the operating system: a file
// made only when its name is free, the tool beside the helper, a run of it
// with no console input, and whether a person is at the console.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace spanrel {

/// How an attempt to make a new, empty file ended.
enum class ClaimOutcome {
    claimed, ///< the file did not exist and is now made, empty
    taken,   ///< a file or folder of that name exists: try another name
    failed,  ///< the file cannot be made there at all (no such folder, no right)
};

/// Makes the file `name` (UTF-8) only when nothing of that name exists, in
/// one step of the file system, so that of several helpers trying the same
/// name at once exactly one gets it.
ClaimOutcome claim_new_file(const std::string& name);

/// Removes the file `name` when it is empty (a claimed name the tool did not
/// write).
void remove_if_empty(const std::string& name);

/// The tool to run: spanrel beside this program when there is one, else
/// spanrel as the system finds it. `program` is the helper's own argv[0].
std::string tool_beside(const std::string& program);

/// Runs `tool` with `arguments` (UTF-8), its standard input the null device
/// and its output this program's, and waits for it. Returns its exit code,
/// or -1 when it could not be started.
int run_tool(const std::string& tool, const std::vector<std::string>& arguments);

/// Where the folder part of the file name `name` ends: after its last
/// separator (on Windows also after a drive's colon), 0 for a name without a
/// folder.
std::size_t folder_length(const std::string& name);

/// true when standard input is a console a person types on.
bool input_is_console();

} // namespace spanrel
