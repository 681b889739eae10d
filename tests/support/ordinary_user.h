#pragma once
// Tests of what an ordinary user meets run in a process of their own (a death
// test's child): when the suite runs as root, that process becomes nobody,
// giving it the folder it works in first.
#include <cstdlib>
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace testenv {

// Makes a fresh folder from `pattern` (mkdtemp's XXXXXX at its end, changed
// in place) and, as root, hands it to nobody and becomes nobody. Ends the
// process with 3 when the folder cannot be made and 4 when the user cannot be
// changed, so a test that expects another exit tells which step failed.
inline void becomeOrdinaryUserIn(char* pattern) {
  if (!::mkdtemp(pattern)) std::exit(3);
  if (::geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  if (::chown(pattern, kNobody, kNobody) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
      ::setuid(kNobody) != 0)
    std::exit(4);
}

}  // namespace testenv
