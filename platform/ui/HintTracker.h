// SPDX-License-Identifier: MIT
// Follows the hint of the control under the mouse pointer, for a status
// line: a control without a hint of its own shows its parent's. Hints are
// kept in each widget's "hint" property.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QWidget;

class HintTracker : public QObject {
public:
    explicit HintTracker(QObject* parent = nullptr);

    QString Hint() const { return hint_; }
    // Called whenever the hint changes.
    std::function<void()> OnHint;

    static void SetHint(QWidget* widget, const QString& hint, bool showHint = true);
    static QString HintOf(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHint(const QString& hint);
    QString hint_;
};

// The text after the first "|", or the whole hint.
QString GetLongHint(const QString& hint);
