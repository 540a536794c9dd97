#pragma once

#include <QStringList>
#include <deque>
#include <functional>

#include "shell/GuiContext.h"

namespace tavrik::test {

// Answers questions from a list given by the test and records every message.
class FakePrompt : public IPrompt {
public:
    std::deque<bool> yesNoAnswers;    // next answers to AskYesNo; Yes when empty
    std::deque<QString> textAnswers;  // next answers to AskText; cancelled when empty
    std::deque<int> choiceAnswers;    // next answers to AskChoice; else the next Yes/No answer
    std::deque<int> choiceDefaults;   // the default button of every AskChoice asked
    QStringList questions, errors, infos;
    std::function<void()> onQuestion;  // called as each Yes/No question is asked

    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions << text;
        if (onQuestion) onQuestion();
        if (yesNoAnswers.empty()) return true;
        bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    int AskChoice(QWidget* parent, const QString& title, const QString& text,
                  const QStringList& buttons, int defaultButton) override {
        choiceDefaults.push_back(defaultButton);
        if (choiceAnswers.empty()) {
            return AskYesNo(parent, title, text) ? 0 : int(buttons.size()) - 1;
        }
        questions << text;
        const int answer = choiceAnswers.front();
        choiceAnswers.pop_front();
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
