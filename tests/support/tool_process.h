#pragma once
// A program of tools/ run as its own process for a test, as a person would
// run it from a shell: started, read as it prints, typed to, and stopped by
// its process id when the object goes.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testservers {

class ToolProcess {
 public:
  ToolProcess() = default;
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Starts `program` with `args` and waits until it has printed `readyLine`
  // on a line of its own.
  bool start(const QString& program, const QStringList& args, const QString& readyLine);
  // Ends the process by its id.
  void stop();
  bool running() const;
  qint64 pid() const { return pid_; }

  // Types one line on the program's input.
  void type(const QString& line);
  // Everything printed so far.
  QString output();
  // Waits until the output holds `text`; false after `ms`.
  bool waitForOutput(const QString& text, int ms = 5000);

 private:
  QProcess proc_;
  qint64 pid_ = 0;
  QByteArray seen_;
};

}  // namespace testservers
