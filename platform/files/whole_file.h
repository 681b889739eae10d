#pragma once
// The rule kept here: a file is written whole, where the official keeps it,
// or not at all. Every file a station writes goes through here.
//
// - Where: the path is walked as the system opens it. A link is followed to
//   the file it names (links of links too, up to 40 in one path, as the
//   system follows), which is written and the link kept; but a link in a
//   folder that everyone may write and only owners may remove from (sticky,
//   as /tmp) is followed only when the user or the folder's owner made it,
//   as the system's own protection follows it: one another user left there
//   is refused, naming the link.
// - What: only a plain file is replaced, or a new one made. A folder, a
//   device or a pipe at the path (or named by a link) is refused and stays
//   what it is. A file the user may not write is refused (root writes on).
// - How: the new file is written beside its place, with no name at all
//   where the file system allows (else under a hidden name of its own form,
//   "." + the name + "." + eight letters + ".saving", held locked while it
//   is written), every write checked (a short write is a failure), the data
//   synced to the disk, and only then is the file put in place and its
//   folder synced. A path the system takes is written whatever its length:
//   every step names the file relative to its folder.
// - What it keeps: a file replaced keeps its permissions, its access list
//   (none stays none: a folder's default list never reaches a file that had
//   none) and extended attributes, and its owner and group where the user
//   may set them (root may; an ordinary user keeps a group he belongs to);
//   never its capabilities, which the system drops on any write of a file's
//   contents. A file with more than one name (a hard link) is replaced under
//   the name written: the other names keep the old bytes.
// - On a stick: what the file system does not store (FAT keeps no mode or
//   owner) or the user may not set (a stick mounted for every user shows
//   every file as root's, open to all) stays as the stick shows the new
//   file, and the file is written time after time. A write is refused only
//   where the new file would give someone more than the old one did.
// - Checks: what stands at the name is checked when the write begins and
//   again just before the move, and no more. Anything but a plain file
//   found there at the second check came while the file was written: the
//   write is refused saying so, and that stays as it is.
// - On failure the file that stood there stays byte for byte and nothing is
//   left beside it. A writer killed mid-write leaves at most a hidden file of
//   its form, which the next write of that file removes; only a file of that
//   form, of this user's, whose lock can be taken (its writer is gone) is
//   ever removed. Where the file system keeps no locks, nothing is removed.
// - A file that must not be replaced (Existing::Keep) is refused when it
//   stands there at the moment of the move, on every file system: an atomic
//   no-replace move, else a hard link, else (a FAT stick) a move once the
//   name is seen free.
//
// A failure is told through failure() (platform/files/failure.h), naming the
// file; a refusal of the folder (no right to make a file in it) names the
// folder.
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace files {

// What to do when a file already stands at the path.
enum class Existing { Replace, Keep };

// Writes `bytes` as the whole file at `path`. False with *error when
// anything fails; the file that stood there is then as it was. With
// Existing::Keep a file already there is left alone and the call fails
// (*existed set).
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error,
                Existing existing = Existing::Replace, bool* existed = nullptr);

// A file written whole by a writer that streams (a PDF, a workbook): a
// write-only device over a new file beside `path`. Every write goes to the
// disk unbuffered and a short one fails the file; commit() syncs it and puts
// it in place. Destroyed or discarded without a commit, the new file is
// removed and `path` is untouched.
class WholeFile : public QIODevice {
 public:
  explicit WholeFile(const QString& path, Existing existing = Existing::Replace);
  ~WholeFile() override;

  // Makes the new file beside the path. False with *error (and failureText()).
  bool begin(QString* error = nullptr);
  // Syncs and moves the file into place; false with *error when anything
  // written or the move failed, the old file then as it was.
  bool commit(QString* error = nullptr);
  // Drops what was written.
  void discard();

  QString targetPath() const { return path_; }
  // The descriptor of the new file, for writers that write themselves
  // (they must not close it); -1 when not begun.
  int descriptor() const { return fd_; }
  // Writes at `offset` without moving the end (a header patched once its
  // sizes are known). False on a failure, which fails the file.
  bool writeAt(qint64 offset, const char* data, qint64 size);
  // A failure met by a writer writing on descriptor() itself: fails the file.
  void failWith(int err);
  // The first failure, told as failure() tells it; empty while none.
  QString failureText() const;
  bool failed() const { return err_ != 0; }
  // The system's number for the first failure (an errno value), 0 while none:
  // for a writer that tells the failure under another file's name.
  int errorNumber() const { return err_; }
  // With Existing::Keep: a file stood at the path, and was left alone.
  bool existed() const { return existed_; }

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

 private:
  void removeBeside();
  void failIn(int err);
  int placeBesideKeeping();

  QString path_;
  Existing existing_;
  int folder_ = -1;         // the folder the file is written in, links followed
  QByteArray folderPath_;   // its path, as told
  QByteArray name_;         // the file's name in it, encoded for the system
  QByteArray beside_;       // the file's hidden name beside, while it has one
  int fd_ = -1;
  int err_ = 0;
  QString told_;            // a refusal no error number tells
  bool existed_ = false;
};

}  // namespace files
