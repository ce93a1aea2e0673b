// The target table of rm-scope: one row per target of the scene (number, kind code, speed
// class, course, speed, azimuth, distance, age of the last report, data block), sortable by
// any column. The row of the hooked target is selected, and selecting a row hooks its
// target; the data block column switches the target's block. Main thread only.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <vector>

#include "rm/scene.h"

class QSortFilterProxyModel;

namespace rm {

class ScopeView;

class TargetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Kind, SpeedClass, Course, Speed, Azimuth, Distance, Age, Block, Columns };

    TargetTableModel(const Scene& scene, const ScopeView& view, std::function<qint64()> clock,
                     QObject* parent = nullptr);
    // Rows again when targets came or went, values again otherwise.
    void refresh();
    int numberAt(int row) const { return numbers_.at(size_t(row)); }
    int rowOf(int number) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const Scene& scene_;
    const ScopeView& view_;
    std::function<qint64()> clock_;
    std::vector<int> numbers_;
};

class TargetTable : public QTableView {
    Q_OBJECT
public:
    TargetTable(const Scene& scene, ScopeView& view, std::function<qint64()> clock,
                QWidget* parent = nullptr);
    void refresh();
    TargetTableModel* targets() const { return model_; }
    // The row on screen (after sorting) of a target; -1 when it has none.
    int visualRowOf(int number) const;

private:
    void showHooked(int number);

    ScopeView& view_;
    TargetTableModel* model_;
    QSortFilterProxyModel* sorted_;
    bool following_ = false;  // selecting the hooked row, not an operator's choice
};

}  // namespace rm
