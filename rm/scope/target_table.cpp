/*
 * Lists the scene's targets by number in a table model and shows it through a sort proxy in a
 * single-row-select table view. The model keeps only the row order (the target numbers); each cell
 * is computed from the scene, the view and the clock when it is asked for. refresh() has to run
 * after the scene changes. The table keeps its selected row and the view's hooked target in step
 * both ways, and the following_ flag stops the two from calling each other.
 */
#include "rm/scope/target_table.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>

#include "rm/scope/scope_view.h"
#include "rm/scope/target_text.h"

namespace rm {

TargetTableModel::TargetTableModel(const Scene& scene, const ScopeView& view,
                                   std::function<qint64()> clock, QObject* parent)
    : QAbstractTableModel(parent), scene_(scene), view_(view), clock_(std::move(clock)) {}

// A reset is done only when the numbers or their order change; otherwise the whole table is marked
// changed so that ages and estimates are redrawn. An empty table is skipped because index(-1, …)
// would be invalid.
void TargetTableModel::refresh() {
    std::vector<int> numbers;
    for (const auto& entry : scene_.targets()) numbers.push_back(entry.first);
    if (numbers != numbers_) {
        beginResetModel();
        numbers_ = std::move(numbers);
        endResetModel();
    } else if (!numbers_.empty()) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, Columns - 1));
    }
}

// Gives -1 when the number is not in the table.
int TargetTableModel::rowOf(int number) const {
    const auto it = std::find(numbers_.begin(), numbers_.end(), number);
    return it == numbers_.end() ? -1 : int(it - numbers_.begin());
}

int TargetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(numbers_.size());
}

int TargetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant TargetTableModel::data(const QModelIndex& index, int role) const {
    // If a target has left the scene since the last refresh, its row shows nothing.
    const auto it = scene_.targets().find(numbers_.at(size_t(index.row())));
    if (it == scene_.targets().end()) return {};
    const SceneTarget& t = it->second;
    if (index.column() == Block) {
        if (role == Qt::CheckStateRole) return view_.dataBlockShown(t.number) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    const auto motion = EstimatedMotion(t);
    // Age is measured on the supplied clock, so during a replay it follows the replay position.
    const qint64 ageMs = clock_() - t.updatedMs;
    // Sorting goes by the numbers; the text is what the operator reads.
    if (role == Qt::UserRole) {
        switch (index.column()) {
            case Number: return t.number;
            case Kind: return t.kindCode;
            case SpeedClass: return t.speedCode;
            // -1 stands for no motion estimate in the sort value.
            case Course: return motion ? motion->course : -1.0;
            case Speed: return motion ? motion->speed : -1.0;
            case Azimuth: return BearingRangeBetween(0, 0, t.at.x, t.at.y).bearing;
            // Distance from the origin: a target at (300, 400) gives 500.
            case Distance: return std::hypot(t.at.x, t.at.y);
            case Age: return ageMs;
        }
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case Number: return t.number;
        case Kind: return t.kindCode;
        case SpeedClass: return SpeedClassText(t.speedCode);
        case Course: return CourseText(motion);
        case Speed: return SpeedText(motion);
        case Azimuth:
            return QString::number(BearingRangeBetween(0, 0, t.at.x, t.at.y).bearing, 'f', 1);
        case Distance: return QString::number(std::hypot(t.at.x, t.at.y), 'f', 1);
        case Age: return AgeText(ageMs);
    }
    return {};
}

QVariant TargetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // These titles are in column order.
    const QString kHeaders[Columns] = {tr("No."),   tr("Kind"),     tr("Class"),
                                       tr("Course"), tr("Speed"),   tr("Azimuth"),
                                       tr("Distance"), tr("Age"), tr("Block")};
    return kHeaders[section];
}

TargetTable::TargetTable(const Scene& scene, ScopeView& view, std::function<qint64()> clock,
                         QWidget* parent)
    : QTableView(parent), view_(view) {
    setObjectName(QStringLiteral("target_table"));
    model_ = new TargetTableModel(scene, view, std::move(clock), this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    // Sorting by the UserRole numbers puts a distance of 95 before 500, where sorting by text
    // would put "500" first.
    sorted_->setSortRole(Qt::UserRole);
    setModel(sorted_);
    setSortingEnabled(true);
    sortByColumn(TargetTableModel::Number, Qt::AscendingOrder);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A row the operator picks hooks that target in the view. The row is mapped back through the
    // proxy before it is used.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (following_ || !current.isValid()) return;
                view_.setHooked(model_->numberAt(sorted_->mapToSource(current).row()));
            });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == TargetTableModel::Block) {
            view_.toggleDataBlock(model_->numberAt(sorted_->mapToSource(index).row()));
        }
    });
    connect(&view_, &ScopeView::hookedChanged, this, &TargetTable::showHooked);
    connect(&view_, &ScopeView::dataBlocksChanged, this, &TargetTable::refresh);
}

// A model reset drops the selection, so the hooked target is selected again.
void TargetTable::refresh() {
    model_->refresh();
    showHooked(view_.hooked());
}

// Turns a source row into its position in the sorted table, or -1.
int TargetTable::visualRowOf(int number) const {
    const int row = model_->rowOf(number);
    return row < 0 ? -1 : sorted_->mapFromSource(model_->index(row, 0)).row();
}

// following_ stays set while the selection changes, so the currentRowChanged handler does not hook
// the target back. The row is set only when it differs or is not selected.
void TargetTable::showHooked(int number) {
    following_ = true;
    const int row = visualRowOf(number);
    if (row < 0) {
        selectionModel()->clearSelection();
    } else if (currentIndex().row() != row || !selectionModel()->isRowSelected(row, {})) {
        setCurrentIndex(sorted_->index(row, 0));
        selectRow(row);
    }
    following_ = false;
}

}  // namespace rm
