// Who runs the program: the effective user's id and login name.
#pragma once

#include <string>

namespace zplat {

unsigned effectiveUserId();
// The login name of the effective user from the password database, else $USER; "" when
// neither gives one.
std::string loginName();

}  // namespace zplat
