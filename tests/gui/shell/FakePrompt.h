#pragma once

#include <QStringList>
#include <deque>

#include "shell/GuiContext.h"

namespace tavrik::test {

// Answers questions from a list given by the test and records every message.
class FakePrompt : public IPrompt {
public:
    std::deque<bool> yesNoAnswers;    // next answers to AskYesNo; Yes when empty
    std::deque<QString> textAnswers;  // next answers to AskText; cancelled when empty
    QStringList questions, errors, infos;

    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions << text;
        if (yesNoAnswers.empty()) return true;
        bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    void ShowError(QWidget*, const QString& text) override { errors << text; }
    void ShowInfo(QWidget*, const QString& text) override { infos << text; }
    bool AskText(QWidget*, const QString&, const QString&, QString& value) override {
        if (textAnswers.empty()) return false;
        value = textAnswers.front();
        textAnswers.pop_front();
        return true;
    }
};

}  // namespace tavrik::test
