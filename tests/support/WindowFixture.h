// SPDX-License-Identifier: MIT
// A fixture that builds the real main window under the offscreen platform
// with the scripted dialog service, and helpers to drive it.
#pragma once

#include <memory>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/MainWindow.h"
#include "platform/ui/ScriptedDialogs.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDialogService(&dialogs);
        MainWindow::settingsOverride = {settingsFile(), settingsFile()};
        // Forget modifier keys an earlier test left held.
        QWidget idle;
        QTest::keyClick(&idle, Qt::Key_F20);
    }
    QString settingsFile() const { return dir.filePath(QStringLiteral("mervane.dat")); }
    void TearDown() override
    {
        form.reset();
        SetDialogService(nullptr);
        MainWindow::settingsOverride = {};
    }

    MainWindow& open(const QStringList& args = {})
    {
        form = std::make_unique<MainWindow>(args);
        form->show();
        QApplication::processEvents();
        return *form;
    }

    // A picture file written by the engine into the test's folder.
    QString writeBmp(const QString& name, const TBitmap& bitmap)
    {
        const QString path = dir.filePath(name);
        bitmap.SaveToFile(path);
        return path;
    }

    ScriptedDialogService dialogs;
    std::unique_ptr<MainWindow> form;
    QTemporaryDir dir;
};
