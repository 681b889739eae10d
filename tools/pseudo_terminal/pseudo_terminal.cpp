/*
 * Opens a pseudo-terminal pair, makes it raw with a non-blocking master side, and closes both ends
 * together.
 */
#include "tools/pseudo_terminal/pseudo_terminal.h"

#include <cerrno>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/serial_port.h"

namespace tools {

bool PseudoTerminal::open() {
  // Opening again first gives up the pair already held, whose descriptors would otherwise leak.
  close();
  char name[256] = {0};
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    error_ = QStringLiteral("无法建立伪终端: %1").arg(platform::SerialPort::deviceFailure(errno));
    master_ = slave_ = -1;
    return false;
  }
  termios t{};
  ::tcgetattr(slave_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave_, TCSANOW, &t);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  path_ = QString::fromLocal8Bit(name);
  return true;
}

void PseudoTerminal::close() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  // The -1 marks make a second close() harmless, as when the destructor follows an explicit one.
  master_ = slave_ = -1;
  path_.clear();
}

}  // namespace tools
