// The exercise window Exercise_form: a small borderless window beside the console (dragged by
// its background) that shows the exercise asked for, the steps done so far, the verdict of
// each try and a hint on request, and has "give up". It owns the run (Session), watches the
// console through it and writes the instructor's report after every exercise and at the end.
// Only made when the trainer is started with --exercise. UI thread only.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <memory>

#include "trainer/console/console.h"
#include "trainer/exercise/name_prompt.h"
#include "trainer/exercise/report.h"
#include "trainer/exercise/session.h"
#include "trainer/ui/drag_anchor.h"
#include "trainer/ui/widgets.h"
#include "trainer/windows/console_marks.h"

namespace trainer::exercise {

// Who does the run and where its report goes.
struct RunSettings {
    QString trainee;  // a checked name (CheckedTrainee); empty: the window asks for one
    QString reportDir = QStringLiteral(".");
    int passPercent = kDefaultPassPercent;
};

class TExercise_form : public Form {
    Q_OBJECT
public:
    TExercise_form(Console& console, QList<Task> plan, QDateTime started,
                   RunSettings settings = {});
    ~TExercise_form() override;

    // Beside the console, neither over the other: see PlaceBeside. Moves the console too when
    // that is the only way both fit on its screen.
    void placeBeside(QWidget& console);

    const Session& session() const { return session_; }
    // The report's writer; null until the run has begun (the trainee named).
    const ReportWriter* report() const { return writer_.get(); }
    // Waits for the report writes in flight (tests, program end).
    void flushReport() {
        if (writer_) writer_->waitForDone();
    }
    // Writes the report as it stands and waits for it (program end). False when this or any
    // earlier write of the report failed (each failure is shown and written to stderr).
    bool finishReport();
    bool reportFailed() const { return reportFailed_; }

    void hint_buttonClick();
    void help_buttonClick();
    // The first click asks; a second one, before anything else is done, gives up.
    void give_up_buttonClick();

private:
    QLabel* addLabel(const QString& name, QRect rect, QColor colour, int cellHeight, bool bold);
    void scrolled(const QString& name, QRect rect, const QList<QLabel*>& labels,
                  QColor background);
    void addButton(const QString& name, Text caption, QPoint pos, const Handler& click);
    void refresh(bool judged);
    QString verdictText() const;
    QString stepsText() const;
    QString summaryText() const;
    void writeReport();
    void showMode(Mode mode);
    void reportFailure(const QString& message);
    // The trainee is known: the run's clock starts, the report's names are reserved and the
    // console is watched from now on.
    void begin(const QString& trainee);

    Console& console_;
    Session session_;
    RunSettings settings_;
    std::unique_ptr<ReportWriter> writer_;
    NamePrompt* prompt_ = nullptr;
    DragAnchor anchor_;
    QLabel* title_;
    QLabel* task_;
    QLabel* instruction_;
    QLabel* stepsCaption_;
    QLabel* steps_;
    QLabel* verdict_;
    QLabel* hint_;
    QList<QWidget*> buttons_;
    int shownTask_ = 0;
    bool giveUpAsked_ = false;
    QPointer<ConsoleMarks> marks_;  // guided exercises: the marks on the console window
    bool reportFailed_ = false;
    QString lastReportFailure_;
};

// Where the console and the exercise window go on a screen's free area: the window to the
// right of the console, else to its left, else below or above it; when no side has room
// with the console where it is, the console moves so that the two stand side by side (or
// one above the other), centred. Only when the area is too small for both does the window
// overlap the console, on the side with most room.
struct Placement {
    QPoint console;
    QPoint window;
};
Placement PlaceBeside(QRect console, QSize window, QRect area);

// Makes the exercise window for the plan, beside the console window, and lets it watch the
// console (once the trainee is named).
std::unique_ptr<TExercise_form> StartExercises(Console& console, QList<Task> plan,
                                               RunSettings settings = {});

}  // namespace trainer::exercise
