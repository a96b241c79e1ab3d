#pragma once

// A click as the user makes it: whatever lies on top at that point of the
// window takes it, a floating button over a row included. QTest's own click
// goes to the widget it is given, whatever covers it.

#include <QTest>
#include <QWidget>

inline QWidget *widgetShownAt(QWidget *from, QPoint at)
{
    QWidget *window = from->window();
    return window->childAt(from->mapTo(window, at));
}

inline void clickWhereShown(QWidget *from, QPoint at)
{
    QWidget *window = from->window();
    const QPoint inWindow = from->mapTo(window, at);
    QWidget *target = window->childAt(inWindow);
    QVERIFY2(target, "nothing is shown there");
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, inWindow));
}
