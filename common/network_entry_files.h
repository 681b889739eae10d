#pragma once
// What the chair and the unit clients exchange through the entry folder on a
// web server, and how both sides read it:
//
//   entry options file  "chairDB.txt", written by the chair: school, events,
//                       groups, units, the three entry limits, one password
//                       token line per unit and the name pool of each unit;
//   unit entry file     "<unit>.txt", written by a unit's client: its entries.
//
// Both files are GBK text with CR LF after every line and nothing after the
// last line end. Sections are found by their bracketed markers, never by line
// numbers. Nothing is quoted, so the writers refuse a value holding "[", "]",
// ",", ";" or a line break instead of writing a file that reads back shifted.
//
// The entry folder is "<school>报名目录" under the web root: "/httpdocs/" by
// FTP, "/" by HTTP. Path segments are percent-encoded in the server's encoding.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ui {
class SettingsStore;
}

namespace common {

// ---- markers and names ----

inline const QString kSchoolMarker = QStringLiteral("[校名]");
inline const QString kEventsMarker = QStringLiteral("[项目]");
inline const QString kGroupsMarker = QStringLiteral("[分组]");
inline const QString kUnitsMarker = QStringLiteral("[单位]");
inline const QString kUpperLimitMarker = QStringLiteral("[项目报名人数上限]");
inline const QString kLowerLimitMarker = QStringLiteral("[项目报名人数下限]");
inline const QString kEventsPerAthleteMarker = QStringLiteral("[运动员报名项目数上限]");
inline const QString kPasswordMarker = QStringLiteral("[报名密码]");

inline const QString kOptionsFileName = QStringLiteral("chairDB.txt");
// The FTP folder that the web server serves as its root.
inline const QString kWebRoot = QStringLiteral("httpdocs");

// "[" + unit + "名单]", around a unit's names in the options file.
QString namePoolMarker(const QString& unit);
// "[" + unit + "]", around a unit's entries in its unit entry file.
QString unitEntryMarker(const QString& unit);

// school + "报名目录".
QString entryFolderName(const QString& school);
// school + "chairDB.txt": the chair's local copy in its program folder.
QString localOptionsFileName(const QString& school);
// unit + ".txt".
QString unitEntryFileName(const QString& unit);

// Whether a name holds "/", "\", ".." or a control character, and so cannot
// name a file of its own.
bool unfitForFileName(const QString& name);

// The school name names a local file and the server folder: it is refused when
// it holds "/", "\", ".." or a control character. The message to show, or an
// empty text when the name will do. An empty name is left to the caller.
QString schoolNameRefusal(const QString& school);

// Whether the value would break either file: it holds "[", "]", ",", ";", CR
// or LF.
bool breaksEntryFile(const QString& value);

// ---- server ----

// The settings of the default server and of every transfer, kept in the
// program's settings store under "netentry/...". The passwords a user types
// for a server of the meet's own are never stored.
// The values given here are what a program uses while its settings file has
// none; the shipped default server is a placeholder: a meet that uses a
// default server sets its address, user and index-page marker.
struct NetEntrySettings {
  QString defaultServer = QStringLiteral("www.example.com");  // host, optionally ":port"
  QString defaultFtpUser = QStringLiteral("entry");
  QString defaultFtpPassword = QStringLiteral("r37k52w19");
  // Text that the default server's index page carries.
  QString indexMarker = QStringLiteral("运动会网络报名");
  QByteArray pathEncoding = "GBK";  // encoding of path names on the server
  int timeoutSec = 30;      // bound of one transfer
  // Ports of a server whose address names none: 0 for the protocol's own.
  int httpPort = 0;
  int ftpPort = 0;
};
inline const QString kDefaultServerKey = QStringLiteral("netentry/defaultServer");
inline const QString kDefaultFtpUserKey = QStringLiteral("netentry/defaultFtpUser");
inline const QString kDefaultFtpPasswordKey = QStringLiteral("netentry/defaultFtpPassword");
inline const QString kIndexMarkerKey = QStringLiteral("netentry/indexMarker");
inline const QString kPathEncodingKey = QStringLiteral("netentry/pathEncoding");
inline const QString kTimeoutKey = QStringLiteral("netentry/timeoutSec");
inline const QString kHttpPortKey = QStringLiteral("netentry/httpPort");
inline const QString kFtpPortKey = QStringLiteral("netentry/ftpPort");
NetEntrySettings netEntrySettings(const ui::SettingsStore& store);

// The server with ":" + port added when it names no port and port is not 0.
QString serverWithPort(const QString& server, int port);

// A server address typed for a read must begin with "www." (lower case) and
// hold a further "." after it. The message to show, or empty when it will do.
QString serverAddressRefusal(const QString& address);

// "http://" + server + "/" + folder + "/" + file, folder and file
// percent-encoded in `encoding`. False with *error when a name cannot be
// written in that encoding.
bool entryFileUrl(const QString& server, const QString& school, const QString& fileName,
                  const QByteArray& encoding, QString* url, QString* error);
// The same address as a user writes it, nothing percent-encoded: what
// messages show.
QString entryFileAddress(const QString& server, const QString& school, const QString& fileName);
// The page of the web root that the default server is probed with.
inline const QString kIndexPage = QStringLiteral("index.asp");
// "http://" + server + "/index.asp".
QString indexPageUrl(const QString& server);
// Segments of an upload into the entry folder: web root, folder, file.
QStringList entryFilePath(const QString& school, const QString& fileName);

// ---- entry options file ----

// One row of the unit table whose password is not Null, values as stored.
struct UnitPasswordRow {
  QString unitName;
  QString password;
};
// One row of the name pool, values as stored.
struct NamePoolRow {
  QString unit;
  QString name;
};

struct EntryOptions {
  QString school;                     // trimmed
  QStringList eventCodes;             // the catalogue lists, in order
  QStringList groupCodes;
  QStringList unitNames;
  int upperLimit = 0;                 // most entrants of one unit in one event
  int lowerLimit = 0;                 // fewest entrants in an event a unit enters
  int eventsPerAthlete = 0;           // most events of one athlete
  bool unitTableHasRows = false;      // writes the password section
  QVector<UnitPasswordRow> passwords; // unit rows in table order, Null passwords left out
  bool namePoolHasRows = false;       // writes one name block per catalogue unit
  QVector<NamePoolRow> namePool;      // in table order
};

struct ComposedFile {
  QString text;
  QString refusal;  // the message to show when a value cannot be written
  bool ok() const { return refusal.isEmpty(); }
};

// The whole text of the options file, or the refusal naming the first value
// that would break it (nothing else is checked here: the limits are numbers).
// Each password line holds the unit's token, never the password; deriving
// them takes a while, so call this off the window thread.
ComposedFile composeEntryOptions(const EntryOptions& options);

// A text that lacks "[项目]" is no options file (an error page, an empty reply).
bool isEntryOptionsText(const QString& text);

// The text between the first `marker` and the first `next` after it (to the
// end when `next` is empty or missing). Empty when `marker` is missing.
QString sectionText(const QString& text, const QString& marker, const QString& next);

// The options file as a reader sees it.
struct EntryOptionsRead {
  QString shown;         // the text before "[报名密码]": all a user may see
  QString passwordPart;  // after the first "[报名密码]", up to a second one
  // The school the tokens were composed with: its line without the blanks
  // and line breaks around it (a full-width blank stays, as in the salt).
  QString school;
  QStringList events;    // list items with CR and LF removed, neither trimmed
  QStringList groups;    //   nor dropped when empty
  QStringList units;
  double upperLimit = 0;
  double lowerLimit = 0;
  double eventsPerAthlete = 0;
};
EntryOptionsRead readEntryOptions(const QString& text);

// A unit's password is right when a line of the password part is exactly
// unit + "," + token + ";". `unit` as the client names it (trimmed, CR LF pairs
// removed); `school` is the school name the options were fetched under.
bool unitPasswordAccepted(const QString& passwordPart, const QString& school,
                          const QString& unit, const QString& typedPassword);

// A unit's name list: the text between the first two "[<unit>名单]" (to the
// end when there is one), split at ","; the item after the last "," is no
// name; CR and LF are removed from the names. Empty when the marker is missing.
QStringList namePoolOf(const QString& optionsText, const QString& unit);

// ---- unit entry file ----

struct UnitEntry {
  QString event;
  QString name;
  QString group;
  bool operator==(const UnitEntry&) const = default;
};

// "[unit]", one line "event,name,group;" per entry, "[unit]", CR LF after
// each line; or the refusal naming the first value that would break it.
ComposedFile composeUnitEntryFile(const QString& unit, const QVector<UnitEntry>& entries);

// The items of a unit's entries in a text: between the first and second
// unit marker (to the end when it occurs once, or up to a line that opens
// another block, "[<another unit>]", when that comes first: a block whose
// closing marker is missing), every CR LF pair removed,
// split at ";" with the item after the last ";" dropped. Empty when the
// marker is missing or nothing stands between the markers.
QStringList unitEntryItems(const QString& text, const QString& unit);

struct UnitEntriesRead {
  QVector<UnitEntry> entries;  // in file order
  int skipped = 0;             // items with fewer than three fields
};
// Each item split at ",": event, name, group (further fields ignored). A
// text with fewer than three fields is no entry and is counted as skipped.
UnitEntriesRead readUnitEntries(const QString& text, const QString& unit);

// ---- files ----

// The text as GBK bytes; false with a message naming the first character GBK
// cannot hold.
bool encodeEntryFile(const QString& text, QByteArray* bytes, QString* error);
// GBK bytes as text; false with a message when they are not GBK.
bool decodeEntryFile(const QByteArray& bytes, QString* text, QString* error);

}  // namespace common
