// CannedDialogs.h - dialog services that answer from a script and remember what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "app/DialogServices.h"

namespace Lexigraf {

// Records one file chooser call. MustExist is always false for a save.
struct FileRequest {
    bool Save;
    QString Filter;
    bool MustExist;
};

// Each scripted queue is answered from its front. An empty queue fails the test through
// ADD_FAILURE and returns the cancel value, so asking more than the script holds is caught.
struct CannedDialogs final : DialogServices {
    std::deque<std::optional<QString>> FileNames; // answers of the file choosers in turn; nothing cancels
    std::vector<FileRequest> Requests;
    QStringList Messages;

    std::optional<QString> OpenFileName(QWidget* /*parent*/, const QString& filter, bool mustExist) override
    {
        return Answer({false, filter, mustExist});
    }
    std::optional<QString> SaveFileName(QWidget* /*parent*/, const QString& filter) override
    {
        return Answer({true, filter, false});
    }
    void ShowError(QWidget* /*parent*/, const QString& message) override { Messages.append(message); }
    void ShowWarning(QWidget* /*parent*/, const QString& message) override { Warnings.append(message); }
    // The question is recorded before the answer is looked up, so SaveQuestions also holds an
    // unanswered question.
    SaveAnswer AskSave(QWidget* /*parent*/, const QString& question) override
    {
        SaveQuestions.append(question);
        if (SaveAnswers.empty()) {
            ADD_FAILURE() << "a save question came without a canned answer";
            return SaveAnswer::Cancel;
        }
        const SaveAnswer answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        return answer;
    }
    bool InputQuery(QWidget* /*parent*/, const QString& caption, const QString& prompt, QString& value) override
    {
        // The current value is recorded in brackets, so a test can check what the box offered
        // before it was answered.
        Questions.append(caption + QStringLiteral(": ") + prompt + QStringLiteral(" [") + value + u']');
        if (Inputs.empty()) {
            ADD_FAILURE() << "an input box opened without a canned answer";
            return false;
        }
        const std::optional<QString> answer = Inputs.front();
        Inputs.pop_front();
        // value is only overwritten by a real answer. A cancel leaves the caller's value as it was
        // and returns false.
        if (answer)
            value = *answer;
        return answer.has_value();
    }
    std::optional<QColor> ChooseColor(QWidget* /*parent*/, const QColor& initial) override
    {
        ColorsOffered.push_back(initial);
        if (Colors.empty()) {
            ADD_FAILURE() << "a colour chooser opened without a canned answer";
            return std::nullopt;
        }
        const std::optional<QColor> answer = Colors.front();
        Colors.pop_front();
        return answer;
    }
    void ShowHelp(QWidget* /*parent*/, const QString& keyword) override { HelpKeywords.append(keyword); }

    std::deque<std::optional<QString>> Inputs; // answers of the input boxes in turn; nothing cancels
    std::deque<std::optional<QColor>> Colors;  // answers of the colour chooser in turn; nothing cancels
    QStringList Questions;
    std::deque<SaveAnswer> SaveAnswers; // answers of the save questions in turn
    QStringList SaveQuestions;
    QStringList Warnings;
    QStringList HelpKeywords;
    std::vector<QColor> ColorsOffered;

private:
    // The request is recorded first, so Requests also lists the calls that had no answer.
    std::optional<QString> Answer(FileRequest request)
    {
        Requests.push_back(std::move(request));
        if (FileNames.empty()) {
            ADD_FAILURE() << "a file chooser opened without a canned answer";
            return std::nullopt;
        }
        // The answer is tested and copied before pop_front, which would destroy the front element.
        const bool cancels = !FileNames.front();
        const QString name = cancels ? QString() : *FileNames.front();
        FileNames.pop_front();
        if (cancels)
            return std::nullopt;
        return name;
    }
};

} // namespace Lexigraf
