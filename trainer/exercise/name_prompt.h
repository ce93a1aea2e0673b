// The trainee's name, asked in the exercise window before the first exercise when the trainer
// was not started with --trainee: a panel over the window with a line to type in (the last
// name given here is offered again) and a button; the run begins once a fit name is given.
// The last name is kept in kTraineeFile in the working folder. UI thread only.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>

namespace trainer::exercise {

inline constexpr const char* kTraineeFile = "exercise_trainee.txt";

// The name last given at the prompt; empty when there is none or the file is unreadable.
QString LastTrainee();
// Keeps the name for the next start; a failure only loses the offer, never the run.
void RememberTrainee(const QString& name);

class NamePrompt : public QWidget {
    Q_OBJECT
public:
    // Covers `over` whole; `accepted` gets the checked name (CheckedTrainee) once.
    NamePrompt(QWidget* over, std::function<void(QString)> accepted);

    // The button and Return: a fit name begins the run, anything else is explained.
    void accept();

private:
    QLineEdit* edit_;
    QLabel* problem_;
    std::function<void(QString)> accepted_;
};

}  // namespace trainer::exercise
