#pragma once

#include <QWidget>

// The plain view that fills a frame's client area. It draws nothing and erases
// nothing: whatever lies on it (a page) covers it.
class CChildView : public QWidget
{
    Q_OBJECT
public:
    explicit CChildView(QWidget* pParent = nullptr);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
