// What the window's OK says when it refuses the settings, and what the console tool's
// `check` quotes of it: one text each, for both programs.
#pragma once

namespace tarq::store {

inline constexpr char kNoAdministratorsMail[] = "You must enter an administrator address";
inline constexpr char kNoTrashAddress[] = "Enter a trash address. You can enter a non-existing one";
inline constexpr char kArchivePathNotCreated[] = "Cannot create the archive path";
inline constexpr char kNoSmtpHost[] = "Please, enter a SMTP host name";

}  // namespace tarq::store
