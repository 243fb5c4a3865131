// SPDX-License-Identifier: MIT
// A dialog service for tests: answers come from queues filled beforehand,
// and every message shown is recorded instead of blocking.
#pragma once

#include <deque>
#include <exception>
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
    std::deque<std::optional<ResizeForm>> resizeAnswers;
    // The save dialog's choices for each save answered (none left: as offered).
    std::deque<SaveChoices> saveChoiceAnswers;

    QStringList messages;     // ShowMessage texts
    QStringList errors;       // ReportError texts, as shown
    QStringList questions;    // Choose texts
    QString lastSaveFilter, lastSaveSuffix, lastSaveDir, lastSaveName, lastOpenFilter, lastOpenDir;
    QSize lastResizePicture;
    SaveChoices lastSaveChoices;       // as the last save dialog was offered them
    std::uint64_t lastSaveEstimate = 0; // its estimate for the answer (0: none given)
    ResizeForm lastResizeStart;
    int openCalls = 0, saveCalls = 0, fontCalls = 0, resizeCalls = 0;

    bool OpenPicture(QWidget*, const QString& filter, const QString& dir, QString& fileName) override
    {
        ++openCalls;
        lastOpenFilter = filter;
        lastOpenDir = dir;
        return take(openAnswers, fileName);
    }
    bool SavePicture(QWidget*, const QString& filter, const QString& suffix, const QString& dir, QString& fileName,
                     SaveChoices& choices, const SaveSizeEstimate& estimate) override
    {
        ++saveCalls;
        lastSaveFilter = filter;
        lastSaveSuffix = suffix;
        lastSaveDir = dir;
        lastSaveName = fileName;
        lastSaveChoices = choices;
        lastSaveEstimate = 0;
        if (!take(saveAnswers, fileName))
            return false;
        if (!saveChoiceAnswers.empty()) {
            choices = saveChoiceAnswers.front();
            saveChoiceAnswers.pop_front();
        }
        // As the real dialog does, a type without a writer shows no estimate.
        if (estimate)
            try {
                lastSaveEstimate = estimate(fileName, choices);
            } catch (const std::exception&) {
            }
        return true;
    }
    bool ChooseFont(QWidget*, TFont& font) override
    {
        ++fontCalls;
        return take(fontAnswers, font);
    }
    bool ChooseResize(QWidget*, QSize picture, ResizeForm& form) override
    {
        ++resizeCalls;
        lastResizePicture = picture;
        lastResizeStart = form;
        return take(resizeAnswers, form);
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
    template <typename T> static bool take(std::deque<std::optional<T>>& queue, T& out)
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
