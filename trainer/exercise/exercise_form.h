// The exercise window Exercise_form: a small borderless window beside the console (dragged by
// its background) that shows the exercise asked for, the steps done so far, the verdict of
// each try and a hint on request, and has "give up". It owns the run (Session), watches the
// console through it and writes the instructor's report after every exercise and at the end.
// Only made when the trainer is started with --exercise. UI thread only.
#pragma once

#include <QLabel>
#include <memory>

#include "trainer/console/console.h"
#include "trainer/exercise/report.h"
#include "trainer/exercise/session.h"
#include "trainer/ui/drag_anchor.h"
#include "trainer/ui/widgets.h"

namespace trainer::exercise {

class TExercise_form : public Form {
    Q_OBJECT
public:
    TExercise_form(Console& console, QList<Task> plan, QDateTime started);
    ~TExercise_form() override;

    // Beside the console: to its right, else to its left, else below it, on its screen.
    void placeBeside(const QWidget& console);

    const Session& session() const { return session_; }
    const ReportWriter& report() const { return writer_; }
    // Waits for the report writes in flight (tests, program end).
    void flushReport() { writer_.waitForDone(); }

    void hint_buttonClick();
    void give_up_buttonClick();

private:
    QLabel* addLabel(const QString& name, QRect rect, QColor colour, int cellHeight, bool bold);
    void addButton(const QString& name, Text caption, QPoint pos, const Handler& click);
    void refresh(bool judged);
    QString verdictText() const;
    QString stepsText() const;
    QString summaryText() const;
    void writeReport();

    Console& console_;
    Session session_;
    ReportWriter writer_;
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
};

// Makes the exercise window for the plan, beside the console window, and lets it watch the
// console.
std::unique_ptr<TExercise_form> StartExercises(Console& console, QList<Task> plan);

}  // namespace trainer::exercise
