// Where the dialogs send the messages a user must see: a failed range check (modal, the
// dialog waits) and server errors (shown without blocking the main thread). Tests install a
// recorder instead of the message boxes. Main thread only.
#pragma once

#include <QString>

class QWidget;

namespace kr {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A message the user confirms before the dialog goes on.
    virtual void warn(QWidget* parent, const QString& text) = 0;
    // A message shown without waiting (errors reported by the server while it runs).
    virtual void notify(QWidget* parent, const QString& text) = 0;
};

// Message boxes titled "KR".
MessageSink& BoxMessageSink();

}  // namespace kr
