// CannedDialogs.h - dialog services that answer from a script and remember what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "app/DialogServices.h"

namespace Lexigraf {

struct FileRequest {
    bool Save;
    QString Filter;
    bool MustExist;
};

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

private:
    std::optional<QString> Answer(FileRequest request)
    {
        Requests.push_back(std::move(request));
        if (FileNames.empty()) {
            ADD_FAILURE() << "a file chooser opened without a canned answer";
            return std::nullopt;
        }
        const bool cancels = !FileNames.front();
        const QString name = cancels ? QString() : *FileNames.front();
        FileNames.pop_front();
        if (cancels)
            return std::nullopt;
        return name;
    }
};

} // namespace Lexigraf
