// What crosses KR's wire: the block header (4-byte little-endian length, then the payload),
// the protocol's fixed texts, and the 124-byte codogram block. Pure functions; safe from any
// thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "wire/codogram.h"

namespace kr {

inline constexpr int kBlockHeaderBytes = 4;
// No valid block is larger than a codogram block; a header announcing more than this is
// treated as garbage and closes the connection.
inline constexpr uint32_t kMaxBlockPayload = 4096;

inline constexpr char kKrHello[] = "KR protocol 1.2, hello!\n";
inline constexpr char kRmHello[] = "RM protocol 1.2, hello!\n";
inline constexpr char kRejection[] = "Unrecognized response, closing connection\n";
inline constexpr char kKeepGoing[] = "Oh, keep going!\n";
inline constexpr char kKrDirection[] = "KR to RM codogram:\n";
inline constexpr char kRmDirection[] = "RM to KR codogram:\n";
inline constexpr char kSysRequest[] = "get rm list";

// Socket failures, reported with the operating system's error number of the failing call
// (SocketErrorText); the SYS channel has its own header text and shares the data text.
inline constexpr char kHeaderError[] = "KR socket error while retrieving header";
inline constexpr char kSysHeaderError[] = "KR [SYS] socket error while retrieving header";
inline constexpr char kDataError[] = "KR socket error while retrieving data";
inline constexpr char kSendError[] = "KR socket error: cannot send block";

inline constexpr int kDirectionField = 20;  // direction line with its NUL
inline constexpr int kCodogramPayload = kDirectionField + 4 * kWordField;  // 124
inline constexpr int kSysAnswerBytes = 5;

// Header and payload in one buffer.
QByteArray EncodeBlock(const QByteArray& payload);
// A text block: the text followed by its NUL.
QByteArray EncodeTextBlock(const QByteArray& text);
// The 124-byte payload: direction line and NUL, then the four 26-byte word fields (the RM
// tag is not sent). KR sends the filler byte of each word as 0.
QByteArray EncodeCodogramPayload(const Codogram& c, const char* direction = kKrDirection);
// EncodeBlock(EncodeCodogramPayload(c, direction)).
QByteArray EncodeCodogramBlock(const Codogram& c, const char* direction = kKrDirection);
// The text of a payload: its bytes up to the first NUL (all of them when there is none).
QByteArray PayloadText(const QByteArray& payload);
// A codogram payload whose text is `direction` and which is long enough to hold four word
// fields: the record with the 26 bytes of each field copied as they came and tag 2.
std::optional<Codogram> DecodeCodogramPayload(const QByteArray& payload,
                                              const char* direction = kRmDirection);
// The message of a socket failure: the text, a line break and "GetLastError:" with the error
// number.
QString SocketErrorText(const char* what, int error);
// The RM's hello: its line followed by the RM number's digit and a NUL.
QByteArray MakeRmHello(int rm);

}  // namespace kr
