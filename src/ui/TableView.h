#pragma once

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <functional>

#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/WeakDelegate.h"

// A single-column table whose rows are views (cells) supplied by its delegate, with the cell
// registry: cells registered by class are made on demand and recycled across reloads.
class TableView : public QTableWidget {
    Q_OBJECT
public:
    using DropOperation = TableViewDelegate::DropOperation;
    using CellFactory = std::function<QWidget*()>;

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    TableViewDataSource* dataSource() const { return dataSource_.get(); }
    void setDataSource(TableViewDataSource* dataSource) { dataSource_.reset(dataSource); }
    TableViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TableViewDelegate* delegate) { delegate_.reset(delegate); }

    // Asks the data source and the delegate again for every row. Row views of registered
    // classes go back to the reuse pool first.
    void reloadData();
    int numberOfRows() const { return rowCount(); }
    // The view shown in a row; null when there is none.
    QWidget* viewAtRow(int row) const;
    template <class T>
    T* viewAtRow(int row) const {
        return qobject_cast<T*>(viewAtRow(row));
    }
    // Height given to rows when there is no delegate.
    static constexpr double kDefaultRowHeight = 30;

    // The selected row, -1 when none is.
    int selectedRow() const;
    // The row of the last click, double click or context-menu click; -1 when it was outside any row.
    int clickedRow() const { return clickedRow_; }
    // Run on every double click in the table, after selection and clickedRow are updated.
    void setDoubleAction(std::function<void(TableView*)> action) { doubleAction_ = std::move(action); }
    // Run with the row on a single left click: pressed and released over the same row. The
    // second click of a double click does not run it again.
    void setClickAction(std::function<void(TableView*, int row)> action) { clickAction_ = std::move(action); }
    // Shown at the pointer on a right click (after clickedRow is set). Not owned.
    void setMenu(QMenu* menu) { menu_ = menu; }
    QMenu* menu() const { return menu_; }

    // Row updates. Between beginUpdates and endUpdates changes are collected and the rows are
    // rebuilt once at the end; outside a batch each call rebuilds at once.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexes(const QList<int>& rows);
    void removeRowsAtIndexes(const QList<int>& rows);

    // Row dragging: rows can be dragged out when the delegate writes them, and drops of data
    // carrying one of these types are offered to the delegate.
    void registerForDraggedTypes(const QStringList& types);
    QStringList registeredDraggedTypes() const { return draggedTypes_; }
    // The data a drag of these rows carries (built by the delegate); null when no row gives any.
    QMimeData* pasteboardDataForRows(const QList<int>& rows);
    // The per-row items of dragged data.
    static QList<const QMimeData*> draggedItems(const QMimeData* data);
    // Where a drop at a viewport position lands: a row and whether on it or above it.
    std::pair<int, DropOperation> dropTargetAt(const QPoint& viewportPosition) const;

    // Cell registry. A cell class is known by its class name.
    void registerCellFactory(const QString& identifier, CellFactory factory);
    template <class T>
    void registerCell() {
        registerCellFactory(QString::fromLatin1(T::staticMetaObject.className()), [] { return new T(); });
    }
    // Cells are built in code, so registering "the layout resource" registers the class itself.
    template <class T>
    void registerNibCell() {
        registerCell<T>();
    }
    bool isRegistered(const QString& identifier) const { return registry_.contains(identifier); }
    // A recycled view with that identifier, else a new one from the registry; null when neither exists.
    QWidget* makeViewWithIdentifier(const QString& identifier);
    // A recycled or registered cell of the class, else a plain new instance (without identifier).
    template <class T>
    T* dequeueReusableCell() {
        const QString identifier = QString::fromLatin1(T::staticMetaObject.className());
        QWidget* view = makeViewWithIdentifier(identifier);
        if (T* cell = qobject_cast<T*>(view)) return cell;
        delete view;
        return new T();
    }

    static QString identifierOf(const QWidget* view);
    static void setIdentifier(QWidget* view, const QString& identifier);

signals:
    void doubleClickedRow(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reclaimRowViews();
    void loadRow(int row);
    bool offersRegisteredType(const QMimeData* data) const;
    bool validateDropAt(const QMimeData* data, const QPoint& position);

    WeakDelegate<TableViewDataSource> dataSource_;
    WeakDelegate<TableViewDelegate> delegate_;
    QHash<QString, CellFactory> registry_;
    QMultiHash<QString, QPointer<QWidget>> reusePool_;
    QWidget* poolHolder_;
    int clickedRow_ = -1;
    std::function<void(TableView*)> doubleAction_;
    std::function<void(TableView*, int)> clickAction_;
    // The row a left press began on and no double click has claimed since; -1 otherwise.
    int pressedRow_ = -1;
    QPointer<QMenu> menu_;
    int updateDepth_ = 0;
    bool updatePending_ = false;
    QStringList draggedTypes_;
    std::optional<std::pair<int, DropOperation>> dropIndicator_;
};
