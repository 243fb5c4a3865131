// SPDX-License-Identifier: MIT
// A scrolling form: a client area with two scroll bars. Each direction has
// a range and a position; the content is as large as the larger of range
// and client size; scrolling moves every child of the client area.
#pragma once

#include <QWidget>

class QScrollBar;

class TScrollingForm;

class TControlScrollBar {
public:
    int Range() const { return range_; }
    void SetRange(int range);
    int Position() const { return position_; }
    void SetPosition(int position);

private:
    friend class TScrollingForm;
    TControlScrollBar(TScrollingForm& form, Qt::Orientation o) : form_(form), orientation_(o) {}
    TScrollingForm& form_;
    Qt::Orientation orientation_;
    int range_ = 0;
    int position_ = 0;
};

class TScrollingForm : public QWidget {
public:
    explicit TScrollingForm(QWidget* parent = nullptr);

    QWidget* ClientArea() const { return client_; }
    int ClientWidth() const;
    int ClientHeight() const;
    // Sets the client area's size, growing or shrinking the window around it.
    void SetClientSize(int width, int height);
    int BorderWidth() const { return border_; }

    TControlScrollBar& HorzScrollBar() { return horz_; }
    TControlScrollBar& VertScrollBar() { return vert_; }

    // The child that always covers the whole content area.
    void SetClientAligned(QWidget* child);

protected:
    // Called after the client area changed size, and after scrolling.
    virtual void FormResize() {}
    virtual void Scrolled() {}

    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TControlScrollBar;
    void layout();
    void scrollTo(Qt::Orientation o, int position);
    void alignClient();

    QWidget* client_;
    QScrollBar* hbar_;
    QScrollBar* vbar_;
    QWidget* aligned_ = nullptr;
    TControlScrollBar horz_{*this, Qt::Horizontal};
    TControlScrollBar vert_{*this, Qt::Vertical};
    int border_ = 2;
    bool laying_ = false;
};
