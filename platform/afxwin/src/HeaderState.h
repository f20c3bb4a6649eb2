#pragma once
// The columns of a header control and the Qt model its header view shows them through.
#include <QAbstractTableModel>
#include <QHeaderView>

#include <vector>

#include "afxwin/HeaderCtrl.h"

struct KyHeaderColumn {
    CString text;
    int fmt = HDF_LEFT | HDF_STRING;
    int width = 100;
    LPARAM lParam = 0;
    int image = 0;
};

class KyHeaderModel : public QAbstractTableModel {
public:
    explicit KyHeaderModel(std::vector<KyHeaderColumn>* columns) : m_columns(columns) {}
    int rowCount(const QModelIndex&) const override { return 0; }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns->size());
    }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endRemoveColumns;

private:
    std::vector<KyHeaderColumn>* m_columns;
};

class KyHeaderState {
public:
    explicit KyHeaderState(CHeaderCtrl* ctrl) : m_ctrl(ctrl), m_model(&m_columns) {}

    CHeaderCtrl* m_ctrl;
    std::vector<KyHeaderColumn> m_columns;
    KyHeaderModel m_model;
    QHeaderView* m_view = nullptr;
    QObject m_guard;  // context of the view's connections: they end with the control

    int Count() const { return static_cast<int>(m_columns.size()); }
    int Insert(int pos, const KyHeaderColumn& column);
    bool Remove(int pos);
    void Changed(int pos);
    int Width(int pos) const;
    void SetWidth(int pos, int width);
    // Left edge of a column in the header's coordinates, before scrolling.
    int Left(int pos) const;
    int TotalWidth() const;
    // The width that shows a column's title (and sort arrow) whole.
    int ContentWidth(int pos) const;
    // Columns in the order they are shown.
    std::vector<int> Order() const;
    // Qt's sort indicator from the columns' HDF_SORTUP and HDF_SORTDOWN.
    void SyncSort();
};
