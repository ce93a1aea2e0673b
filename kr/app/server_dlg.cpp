/*
 * Builds the main dialog's controls from a table of numeric fields, moves their text to and from a
 * Values struct, and turns button presses into codograms appended to the shared outgoing queue.
 * Each NumberField row names its edit, its label, the Values member it fills and its range.
 * NumberEdit registers each edit in numberEdits_ by objectName, and UpdateData walks the same
 * table in both directions, so every row needs an edit built by a Build function before the
 * constructor's first UpdateData(false). Handlers read the controls, enqueue under the queue's
 * mutex, then write the values back. Two capped lists take log and server event lines.
 */
#include "kr/app/server_dlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <variant>

#include "kr/app/about_dlg.h"
#include "kr/app/app_icon.h"
#include "kr/app/message_sink.h"
#include "kr/model/server_state.h"
#include "kr/server/codogram_files.h"

namespace kr {
namespace {

using Values = CServerDlg::Values;
using IntMember = int Values::*;
using DoubleMember = double Values::*;

// The numeric edits: objectName, label, member and range check (none when min > max).
struct NumberField {
    const char* name;
    const char* label;
    // Points to the int or double member of Values that this edit fills; the alternative held
    // decides whether ParseField parses an integer or a floating number.
    std::variant<IntMember, DoubleMember> member;
    double min;
    double max;
    bool digitsOnly;  // the "Line" edits accept only digits as typed
};

// A min above max marks a field with no range check; ParseField then only requires the text to
// parse.
constexpr double kNoCheck = 1, kNoCheckMax = 0;

// UpdateData checks fields in this order, so the first failing row here is the one reported and
// focused. Every name must match one passed to NumberEdit, because UpdateData looks each up with
// at().
const NumberField kNumberFields[] = {
    {"rm", "RM number:", &Values::rm, 1, 5, false},
    {"angle", "Angle:", &Values::angle, 0.0, 360.0, false},
    {"len", "Len:", &Values::len, 0.0, 1638.2, false},
    {"rotation", "Rotation angle:", &Values::rotation, 0.0, 360.0, false},
    {"start_ax", "Starting angle or X", &Values::startAx, kNoCheck, kNoCheckMax, true},
    {"start_dy", "Starting Dist or Y", &Values::startDy, kNoCheck, kNoCheckMax, true},
    {"line_angle", "Line angle", &Values::lineAngle, kNoCheck, kNoCheckMax, true},
    {"line_len", "Line Len", &Values::lineLen, kNoCheck, kNoCheckMax, true},
    {"line_type", "LineType", &Values::lineType, 0, 7, true},
};

// Linear search by objectName; each call site passes a literal from the table, so a miss is
// unreachable.
const NumberField& Field(const char* name) {
    for (const NumberField& f : kNumberFields) {
        if (qstrcmp(f.name, name) == 0) return f;
    }
    Q_UNREACHABLE();
}

// Up to 15 significant digits, so 1638.2 prints as 1638.2 rather than a long binary expansion, and
// 50.0 prints as 50.
QString FormatNumber(double v) {
    return QString::number(v, 'g', 15);
}

// The field's value from its text, or an error message naming the field and its range.
std::variant<double, QString> ParseField(const NumberField& f, const QString& text) {
    const bool isInt = std::holds_alternative<IntMember>(f.member);
    bool ok = false;
    double value = 0;
    if (isInt) {
        // toInt fails on text such as "2.5" or on empty text, so an int field rejects fractions
        // instead of truncating them.
        value = text.trimmed().toInt(&ok);
    } else {
        // The C locale keeps '.' as the decimal separator whatever the system locale is;
        // infinities or NaN that parse are rejected on the next line.
        value = QLocale::c().toDouble(text.trimmed(), &ok);
        ok = ok && std::isfinite(value);
    }
    const bool checked = f.min <= f.max;
    // Example: rm "6" parses but lies above 5, so it falls through to "RM number: please enter an
    // integer between 1 and 5."
    if (ok && (!checked || (value >= f.min && value <= f.max))) return value;

    // The label, less a trailing colon, names the field in the message.
    QString name = QString::fromUtf8(f.label);
    if (name.endsWith(u':')) name.chop(1);
    const QString what = isInt ? QStringLiteral("an integer") : QStringLiteral("a number");
    if (!checked) return QStringLiteral("%1: please enter %2.").arg(name, what);
    return QStringLiteral("%1: please enter %2 between %3 and %4.")
        .arg(name, what, FormatNumber(f.min), FormatNumber(f.max));
}

// Turns typed letters to lower case.
class LowerCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Lowercases the whole text on every edit and always accepts, so the map file name is held in
    // lower case.
    State validate(QString& input, int&) const override {
        input = input.toLower();
        return Acceptable;
    }
};

// The log lists open this tall where the screen has room, and give way down to the
// smaller height so that the whole dialog, its buttons included, fits a small or
// high-scale screen (1920x1080 at 200 % leaves about 470 logical pixels for it).
constexpr int kLogOpenHeight = 120;
// FitScreen lowers the lists' minimum to this after measuring the roomy size.
constexpr int kLogLeastHeight = 60;
// Room left for the window frame when the dialog's height is bounded by the screen's available
// height.
constexpr int kTitleBarAllowance = 40;

QListWidget* LogList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setMinimumHeight(kLogOpenHeight);
    list->setUniformItemSizes(true);  // one text line each: keeps adding to a full list cheap
    // Long lines are cut short with their tooltip, never a scroll bar that would cover the
    // newest line.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    return list;
}

// Drops the oldest items until there is room, so the list never holds more than kMaxLogLines;
// takeItem hands the item back to the caller, hence the delete.
void AppendCapped(QListWidget* list, const QString& line) {
    while (list->count() >= CServerDlg::kMaxLogLines) delete list->takeItem(0);
    auto* item = new QListWidgetItem(line);
    item->setToolTip(line);  // a line too long for the list is elided; hovering shows it whole
    list->addItem(item);
    list->scrollToBottom();
}

// The input boxes scroll when the screen is too low for them, so that the logs and the two
// buttons below always stay in view. Where there is room it asks for all of the boxes.
class FormScroll : public QScrollArea {
public:
    explicit FormScroll(QWidget* form, QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(form);
    }
    // Asks for the form's full size, so the dialog opens without a scroll bar when it fits.
    QSize sizeHint() const override { return widget()->sizeHint(); }
    // The minimum is the form's width plus a vertical scroll bar, and a height of at most 80, so
    // the form shrinks and scrolls before the logs and buttons are squeezed.
    QSize minimumSizeHint() const override {
        const QSize form = widget()->minimumSizeHint();
        return {form.width() + verticalScrollBar()->sizeHint().width(),
                std::min(form.height(), kFormLeastHeight)};
    }

private:
    static constexpr int kFormLeastHeight = 80;
};

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);  // Enter in an edit must not press a button (or end the program)
    return b;
}

}  // namespace

CServerDlg::CServerDlg(ServerState& state, MessageSink& messages, QWidget* parent)
    : QDialog(parent), state_(state), messages_(messages) {
    setObjectName(QStringLiteral("CServerDlg"));
    setWindowTitle(QStringLiteral("KR"));
    setWindowIcon(MakeProgramIcon());

    // General, Point and Map stack on the left above a stretch; the Line group sits to their
    // right.
    auto* left = new QVBoxLayout;
    left->addWidget(BuildGeneral());
    left->addWidget(BuildPoint());
    left->addWidget(BuildMap());
    left->addStretch();
    auto* form = new QWidget;
    auto* top = new QHBoxLayout(form);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(left);
    top->addWidget(BuildLine());

    auto* about = Button(QStringLiteral("&About KR..."), "About", this);
    auto* justExit = Button(QStringLiteral("Just exit"), "JustExit", this);
    connect(about, &QPushButton::clicked, this, &CServerDlg::OnAbout);
    // "Just exit" accepts the dialog, which ends the modal exec that runs the program.
    connect(justExit, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(about);
    bottom->addStretch();
    bottom->addWidget(justExit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new FormScroll(form, this));
    // Stretch factor 1 gives the Logging box all extra height, so the form stays at its hint size.
    layout->addWidget(BuildLogging(), 1);
    layout->addLayout(bottom);

    // Fills every control from the default Values; this needs all number edits built already,
    // since UpdateData uses numberEdits_.at.
    UpdateData(false);
    FitScreen();
}

// The size hint is taken while the lists still ask for kLogOpenHeight; only then is their minimum
// lowered, so the dialog opens roomy yet its minimumSizeHint can go smaller. The result is the
// roomy size bounded by the available height less kTitleBarAllowance, never below the new minimum:
// a roomy height of 600 with 470 available gives 430, if the minimum allows.
void CServerDlg::FitScreen() {
    const QSize roomy = sizeHint();
    for (QListWidget* list : {log_, events_}) list->setMinimumHeight(kLogLeastHeight);
    log_->parentWidget()->updateGeometry();  // the Logging box keeps its old minimum till told
    const QSize available = screen()->availableGeometry().size() - QSize(0, kTitleBarAllowance);
    resize(roomy.boundedTo(available).expandedTo(minimumSizeHint()));
}

// Digits-only edits take at most 9 digits, which keeps the value below the int limit and rules out
// signs and decimals as typed; the other edits take up to 32 characters and are checked only by
// ParseField.
QLineEdit* CServerDlg::NumberEdit(const char* name) {
    const NumberField& f = Field(name);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(f.name));
    if (f.digitsOnly) {
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->setMaxLength(9);
    } else {
        edit->setMaxLength(32);
    }
    // Stored under the objectName so UpdateData can find the edit by the table's name.
    numberEdits_[edit->objectName()] = edit;
    return edit;
}

QGroupBox* CServerDlg::BuildGeneral() {
    auto* box = new QGroupBox(QStringLiteral("General"), this);
    auto* form = new QFormLayout(box);
    form->addRow(QString::fromUtf8(Field("rm").label), NumberEdit("rm"));
    return box;
}

QGroupBox* CServerDlg::BuildPoint() {
    auto* box = new QGroupBox(QStringLiteral("Point to RM:"), this);
    auto* form = new QFormLayout(box);
    for (const char* name : {"angle", "len", "rotation"}) {
        form->addRow(QString::fromUtf8(Field(name).label), NumberEdit(name));
    }
    large_ = new QCheckBox(QStringLiteral("Large"), box);
    large_->setObjectName(QStringLiteral("large"));
    auto* generate = Button(QStringLiteral("Generate"), "Generate", box);
    connect(generate, &QPushButton::clicked, this, &CServerDlg::OnGenerate);
    form->addRow(large_, generate);
    return box;
}

QGroupBox* CServerDlg::BuildMap() {
    auto* box = new QGroupBox(QStringLiteral("Map Settings"), this);
    auto* row = new QHBoxLayout(box);
    mapFile_ = new QLineEdit(box);
    mapFile_->setObjectName(QStringLiteral("map_file"));
    mapFile_->setValidator(new LowerCaseValidator(mapFile_));
    mapFile_->setMaxLength(259);
    auto* send = Button(QStringLiteral("SendMap"), "SendMap", box);
    connect(send, &QPushButton::clicked, this, &CServerDlg::OnSendMap);
    row->addWidget(new QLabel(QStringLiteral("MapFileName:"), box));
    row->addWidget(mapFile_, 1);
    row->addWidget(send);
    return box;
}

QGroupBox* CServerDlg::BuildLine() {
    auto* box = new QGroupBox(QStringLiteral("Line"), this);
    auto* form = new QFormLayout(box);
    for (const char* name : {"start_ax", "start_dy", "line_angle", "line_len", "line_type"}) {
        form->addRow(QString::fromUtf8(Field(name).label), NumberEdit(name));
    }
    lighting_ = new QCheckBox(QStringLiteral("Lighting"), box);
    lighting_->setObjectName(QStringLiteral("Lighting"));
    form->addRow(lighting_);
    polar_ = new QRadioButton(QStringLiteral("Polar"), box);
    polar_->setObjectName(QStringLiteral("Polar"));
    decart_ = new QRadioButton(QStringLiteral("Decart"), box);
    decart_->setObjectName(QStringLiteral("Decart"));
    auto* radios = new QHBoxLayout;
    radios->addWidget(polar_);
    radios->addWidget(decart_);
    radios->addStretch();
    form->addRow(radios);
    auto* generate = Button(QStringLiteral("GenerateLine"), "GenerateLine", box);
    connect(generate, &QPushButton::clicked, this, &CServerDlg::OnGenerateLine);
    form->addRow(generate);
    return box;
}

QGroupBox* CServerDlg::BuildLogging() {
    auto* box = new QGroupBox(QStringLiteral("Logging"), this);
    auto* grid = new QGridLayout(box);
    auto* active = Button(QStringLiteral("Active RMs"), "ActiveRMs", box);
    auto* withMap = Button(QStringLiteral("Rm with MAP"), "RmWithMap", box);
    connect(active, &QPushButton::clicked, this, &CServerDlg::OnActiveRms);
    connect(withMap, &QPushButton::clicked, this, &CServerDlg::OnRmWithMap);
    log_ = LogList("log", box);
    events_ = LogList("server_events", box);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(active);
    buttons->addWidget(withMap);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 0, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("LOG:"), box), 0, 1);
    grid->addWidget(log_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Server events:"), box), 0, 2);
    grid->addWidget(events_, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    return box;
}

// Loading rewrites every control's text from the values through FormatNumber. Saving parses every
// field even after one fails and stores each good value, so the fields that passed, the checkboxes
// and the map name are all updated; only the first failing field's message is shown, and that edit
// gets focus with its text selected.
bool CServerDlg::UpdateData(bool saveAndValidate) {
    if (!saveAndValidate) {
        for (const NumberField& f : kNumberFields) {
            QLineEdit* edit = numberEdits_.at(QString::fromLatin1(f.name));
            std::visit([&](auto member) { edit->setText(FormatNumber(double(values_.*member))); },
                       f.member);
        }
        large_->setChecked(values_.large);
        lighting_->setChecked(values_.lighting);
        mapFile_->setText(values_.mapFile);
        return true;
    }

    QLineEdit* firstBad = nullptr;
    QString message;
    for (const NumberField& f : kNumberFields) {
        QLineEdit* edit = numberEdits_.at(QString::fromLatin1(f.name));
        const auto parsed = ParseField(f, edit->text());
        if (const double* value = std::get_if<double>(&parsed)) {
            // An int field's value came from toInt, so the cast loses nothing.
            if (auto m = std::get_if<IntMember>(&f.member)) values_.** m = int(*value);
            if (auto m = std::get_if<DoubleMember>(&f.member)) values_.** m = *value;
        } else if (!firstBad) {
            firstBad = edit;
            message = std::get<QString>(parsed);
        }
    }
    values_.large = large_->isChecked();
    values_.lighting = lighting_->isChecked();
    values_.mapFile = mapFile_->text();
    if (!firstBad) return true;
    messages_.warn(this, message);
    firstBad->setFocus();
    firstBad->selectAll();
    return false;
}

// The lock is held for the whole batch, so no other holder of the mutex can insert between a map
// file's records.
void CServerDlg::Enqueue(std::vector<Codogram> records) {
    std::lock_guard lock(state_.outgoing.mutex);
    for (Codogram& c : records) state_.outgoing.items.push_back(std::move(c));
}

void CServerDlg::OnGenerate() {
    // A failed check sends nothing; the closing UpdateData(false) normalises the edits' text, so
    // "050" typed into Len shows as 50.
    if (!UpdateData()) return;
    Enqueue({MakeOperatorPoint({.angle = values_.angle,
                                .len = values_.len,
                                .rotation = values_.rotation,
                                .large = values_.large,
                                .rm = values_.rm})});
    UpdateData(false);
}

void CServerDlg::OnSendMap() {
    UpdateData();
    // An empty name sends nothing and logs nothing.
    if (values_.mapFile.isEmpty()) return;
    CodogramFile file = LoadMapFile(values_.mapFile);
    // Load warnings are shown even when the file turns out to be missing.
    for (const QString& w : file.warnings) AddEvent(w);
    if (!file.found) {
        AddEvent(QStringLiteral("%1: file not found; nothing sent").arg(values_.mapFile));
        return;
    }
    // Every record is readdressed to the RM in the edit, whatever RM the file held.
    for (Codogram& c : file.records) c.rm = values_.rm;
    const size_t count = file.records.size();
    Enqueue(std::move(file.records));
    // Each .arg fills the lowest remaining placeholder, so the count goes to %2 and the RM to %3,
    // giving e.g. "map.dat: records queued for RM 2: 17".
    AddEvent(QStringLiteral("%1: records queued for RM %3: %2")
                 .arg(values_.mapFile)
                 .arg(count)
                 .arg(values_.rm));
}

void CServerDlg::OnGenerateLine() {
    UpdateData();
    // With neither radio button checked the form stays kNone, for which MakeOperatorLine returns a
    // default Codogram that is still queued.
    LineForm form = LineForm::kNone;
    if (polar_->isChecked()) {
        form = LineForm::kPolar;
    } else if (decart_->isChecked()) {
        form = LineForm::kCartesian;
    }
    Enqueue({MakeOperatorLine({.startAx = values_.startAx,
                               .startDy = values_.startDy,
                               .angle = values_.lineAngle,
                               .length = values_.lineLen,
                               .lineType = values_.lineType,
                               .lighting = values_.lighting,
                               .rm = values_.rm,
                               .form = form})});
    UpdateData(false);
}

void CServerDlg::OnActiveRms() {
    // RMs are numbered 1 to 5, the same range the rm field accepts.
    for (int rm = 1; rm <= 5; ++rm) {
        if (state_.stations.rmConnected(rm)) AddLog(QStringLiteral("rm: %1").arg(rm));
    }
}

void CServerDlg::OnRmWithMap() {
    // mapRm is read atomically; CKRApp sets it to -1 at start-up, so -1 shows until it is changed.
    AddLog(QStringLiteral("rm \u2116 for map: %1").arg(state_.mapRm.load()));
}

void CServerDlg::OnAbout() {
    // Modal: the main dialog waits until About is closed.
    CAboutDlg about(this);
    about.exec();
}

void CServerDlg::AddLog(const QString& line) {
    AppendCapped(log_, line);
}

void CServerDlg::AddEvent(const QString& line) {
    AppendCapped(events_, line);
}

}  // namespace kr
