// SPDX-License-Identifier: MIT
// The save dialog's options under the file list: the quality of the lossy
// types with the file size it gives, what of the metadata is removed, and
// an optional largest file size. The size is estimated on a worker thread a
// moment after the last change, so typing and the arrows never wait for it.
#pragma once

#include <cstdint>
#include <thread>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "platform/ui/Dialogs.h"

class QCheckBox;
class QLabel;
class QSpinBox;

class SaveOptionsPanel : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(SaveOptionsPanel)

public:
    SaveOptionsPanel(const SaveChoices& start, SaveSizeEstimate estimate, QWidget* parent = nullptr);
    // Waits for an estimate still running.
    ~SaveOptionsPanel() override;

    SaveChoices choices() const;
    // The name the file would be written under: its type says whether the
    // quality applies, and is the type estimated.
    void setFileName(const QString& fileName);
    // The estimate's text as shown ("" while one is being made).
    QString sizeText() const;

private:
    void changed();
    void startEstimate();
    void showEstimate(std::uint64_t generation, std::uint64_t bytes, const QString& error);

    SaveSizeEstimate estimate_;
    QString fileName_;
    QSpinBox* quality_;
    QLabel* size_;
    QCheckBox* removeLocation_;
    QCheckBox* removeAll_;
    QSpinBox* maxKB_;
    QTimer settle_;
    std::thread worker_;
    bool running_ = false;
    // Counts the changes; an estimate for an older one is not shown.
    std::uint64_t generation_ = 0;
};
