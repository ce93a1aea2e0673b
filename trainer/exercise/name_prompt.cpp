/*
 * Reads and keeps the last trainee name in kTraineeFile, and builds a panel over its parent window
 * with a caption, a name line filled with that last name, a red line for problems and a button.
 * The button and Return both call accept. accept checks the typed name with CheckedTrainee and
 * shows the bad-name text when it fails. Otherwise it stores the name, hides the panel and hands
 * the name to the callback a single time.
 */
#include "trainer/exercise/name_prompt.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "common/files.h"
#include "trainer/exercise/report.h"
#include "trainer/exercise/texts.h"
#include "trainer/windows/window_fonts.h"

namespace trainer::exercise {

QString LastTrainee() {
    try {
        // The stored line goes through CheckedTrainee again, so a file edited by hand with an
        // unfit name offers an empty line rather than a name that accept would refuse.
        return CheckedTrainee(common::ReadFirstLine(QString::fromLatin1(kTraineeFile)));
    } catch (const common::FileError&) {
        return {};
    }
}

void RememberTrainee(const QString& name) {
    try {
        common::WriteTextLines(QString::fromLatin1(kTraineeFile), {name});
    } catch (const common::FileError&) {
        // A read-only working folder: the name is offered again only while it is there.
    }
}

NamePrompt::NamePrompt(QWidget* over, std::function<void(QString)> accepted)
    : QWidget(over), accepted_(std::move(accepted)) {
    setObjectName(QStringLiteral("trainee_prompt"));
    // The panel is sized to the parent's rectangle once, here at construction.
    setGeometry(over->rect());
    setAutoFillBackground(true);  // the window's own colour, over its labels and keys
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 24);
    auto* caption = new QLabel(text(Text::NamePrompt), this);
    caption->setObjectName(QStringLiteral("trainee_caption"));
    caption->setWordWrap(true);
    caption->setFont(FontWithCellHeight(QStringLiteral("Arial"), 15, true));
    QPalette white = caption->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(white);
    // The last name is filled in and then selected at the selectAll line, so typing replaces it
    // while Return alone accepts it.
    edit_ = new QLineEdit(LastTrainee(), this);
    edit_->setObjectName(QStringLiteral("trainee_name"));
    edit_->setMaxLength(60);
    edit_->setFont(FontWithCellHeight(QStringLiteral("Arial"), 16, false));
    edit_->selectAll();
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("trainee_problem"));
    problem_->setWordWrap(true);
    problem_->setFont(FontWithCellHeight(QStringLiteral("Arial"), 13, false));
    QPalette red = problem_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 120, 100));
    problem_->setPalette(red);
    auto* button = new QPushButton(text(Text::NameButton), this);
    button->setObjectName(QStringLiteral("trainee_button"));
    button->setFont(FontWithCellHeight(QStringLiteral("Arial"), 14, true));
    layout->addWidget(caption);
    layout->addSpacing(8);
    layout->addWidget(edit_);
    layout->addWidget(problem_);
    layout->addWidget(button, 0, Qt::AlignRight);
    layout->addStretch();
    connect(button, &QPushButton::clicked, this, &NamePrompt::accept);
    connect(edit_, &QLineEdit::returnPressed, this, &NamePrompt::accept);
    // Raising puts the panel above the window's sibling widgets made before it, so it covers them.
    raise();
    edit_->setFocus();
}

void NamePrompt::accept() {
    const QString name = CheckedTrainee(edit_->text());
    if (name.isEmpty()) {
        problem_->setText(text(Text::NameBad));
        return;
    }
    // accepted_ is emptied on the first success, so a later click or Return does nothing.
    if (!accepted_) return;
    RememberTrainee(name);
    hide();
    // The callback is moved into a local and the member is then set to null, because a moved-from
    // std::function is not promised to be empty. The local keeps the function alive while it runs,
    // even if it deletes this panel.
    const auto accepted = std::move(accepted_);
    accepted_ = nullptr;
    accepted(name);  // may delete this panel
}

}  // namespace trainer::exercise
