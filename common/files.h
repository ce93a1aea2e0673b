// File access for both programs: paths written the Windows way ("..\Print\64.txt") are
// resolved against the working directory on a case-insensitive view of the file system, and
// text files are Windows-1251 with CR LF line ends. Every file the programs touch goes
// through here. Pure functions over the file system; safe from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace common {

// A file that cannot be opened, read or written. what() is the message shown to the user:
// "File not found" for a missing file read as text, otherwise
// "Cannot open file "<absolute name>". <system reason>" (see CannotOpenMessage).
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Files larger than this are refused as unreadable instead of being loaded whole.
inline constexpr qint64 kMaxReadBytes = 16 * 1024 * 1024;

// Turns a relative path with '\' or '/' separators into a path on this system, relative to
// the current directory. Each component that does not exist as written is matched
// case-insensitively against the directory's entries ("Img" finds "img"). Components that
// match nothing are kept as written, so the caller's open reports the missing file.
// A path that names nothing below one of the shared folders (SetSharedDataFolders) is looked
// up in the installed data instead.
QString ResolvePath(const QString& path);

// Folders that an installed program reads from its installed data rather than from a copy in
// the user's working tree: a path below <workRoot>/<folder> (for a folder in `folders`, any
// case) that exists nowhere in the working tree resolves below <dataRoot>/<folder> when it
// exists there. Only for folders the program never writes (pictures, help texts). Called once
// at start-up, before any other thread runs; an empty workRoot turns it off.
void SetSharedDataFolders(const QString& workRoot, const QString& dataRoot,
                          const QStringList& folders);

// Reads the whole file. Throws FileError: "File not found" when missing (missingIsNotFound),
// else "Cannot open file ..." with the reason of the failing call (a folder in the file's
// place is "Is a directory"; a file over kMaxReadBytes is "File too large").
QByteArray ReadFileBytes(const QString& path, bool missingIsNotFound = true);

// Reads a Windows-1251 text file and splits it into lines (CR LF, CR or LF end a line).
QStringList ReadTextLines(const QString& path);

// The first line of a text file without its line end; empty for an empty file.
QString ReadFirstLine(const QString& path);

// Replaces the file atomically with the lines, each encoded as Windows-1251 and followed by
// CR LF: the text is written beside the file and renamed over it, so a failure never leaves
// a half-written file. Throws FileError "Cannot open file ..." on failure.
void WriteTextLines(const QString& path, const QStringList& lines);

// The absolute name of the file a program path names: after the case-insensitive lookup, or
// as it would be where nothing matched ("/home/u/trainer/Print/64.txt").
QString AbsoluteFileName(const QString& path);

// The system's text for an errno value ("Permission denied", "Is a directory", ...).
QString SystemReason(int error);

// The one message for a file that cannot be opened, read or written:
// "Cannot open file "<absolute name of path>". <reason>".
QString CannotOpenMessage(const QString& path, const QString& reason);
// The error for a failing system call on the file, with that call's errno as the reason.
FileError CannotOpen(const QString& path, int error);

}  // namespace common
