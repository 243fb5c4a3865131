// SPDX-License-Identifier: MIT
// A dialog service for tests: answers come from queues filled beforehand,
// and every message shown is recorded instead of blocking.
#pragma once

#include <deque>
#include <optional>

#include <QStringList>

#include "platform/ui/Dialogs.h"

class ScriptedDialogService final : public DialogService {
public:
    // An empty optional answers "cancel".
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<TFont>> fontAnswers;
    std::deque<bool> chooseAnswers; // none left: the reject answer

    QStringList messages;     // ShowMessage texts
    QStringList errors;       // ReportError texts, as shown
    QStringList questions;    // Choose texts
    QString lastSaveFilter, lastSaveSuffix, lastSaveDir, lastSaveName, lastOpenFilter, lastOpenDir;
    int openCalls = 0, saveCalls = 0, fontCalls = 0;

    bool OpenPicture(QWidget*, const QString& filter, const QString& dir, QString& fileName) override
    {
        ++openCalls;
        lastOpenFilter = filter;
        lastOpenDir = dir;
        return take(openAnswers, fileName);
    }
    bool SavePicture(QWidget*, const QString& filter, const QString& suffix, const QString& dir,
                     QString& fileName) override
    {
        ++saveCalls;
        lastSaveFilter = filter;
        lastSaveSuffix = suffix;
        lastSaveDir = dir;
        lastSaveName = fileName;
        return take(saveAnswers, fileName);
    }
    bool ChooseFont(QWidget*, TFont& font) override
    {
        ++fontCalls;
        if (fontAnswers.empty())
            return false;
        auto answer = fontAnswers.front();
        fontAnswers.pop_front();
        if (!answer)
            return false;
        font = *answer;
        return true;
    }
    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    void ReportError(QWidget*, const QString& text) override { errors << ErrorReportText(text); }
    bool Choose(QWidget*, const QString& text, const QString&, const QString&) override
    {
        questions << text;
        if (chooseAnswers.empty())
            return false;
        const bool answer = chooseAnswers.front();
        chooseAnswers.pop_front();
        return answer;
    }

private:
    static bool take(std::deque<std::optional<QString>>& queue, QString& out)
    {
        if (queue.empty())
            return false;
        auto answer = queue.front();
        queue.pop_front();
        if (!answer)
            return false;
        out = *answer;
        return true;
    }
};
