#pragma once
// A pseudo-terminal standing for a device on a serial cable: the simulator
// holds the master side, and a station opens the far end (path()) as its
// serial port, mapped by MEET_COM<n> or its settings.
//
// The line is raw from the start (no echo, no line editing) so the bytes a
// station sees are exactly the ones written, before any station has set the
// port up. The far end is kept open here as well, so the device outlives a
// station closing and reopening its port.
#include <QString>

namespace tools {

class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal() { close(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // False, with error() set, when the system has no pseudo-terminal to give.
  bool open();
  void close();
  bool isOpen() const { return master_ >= 0; }

  // The master side, non-blocking: what is written here the station reads.
  int master() const { return master_; }
  // The far end's device path, e.g. /dev/pts/7.
  QString path() const { return path_; }
  QString error() const { return error_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  QString path_;
  QString error_;
};

}  // namespace tools
