#pragma once

#include "mainwindow/IMDbSearch.h"

#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTemporaryDir;
class QTreeWidget;

namespace kestrova {

// The IMDb page: a kind of search chosen in the list, its fields on the frame beside it, and "Search
// IMDb", which opens the search in the web browser.
class IMDbPage : public QWidget {
    Q_OBJECT
public:
    IMDbPage();
    ~IMDbPage() override;

    QLineEdit* search = nullptr; // txtIMDbTitle: kind 1's box, follows the title box

    // The search the page holds now.
    IMDbSearch::Request request() const;
    // Boxes emptied, combos at their first entry (the pane cleared for a new movie).
    void clear();
    // The kind's frame shown, every other one hidden.
    void showKind(int kind);
    // Where form searches are written; empty before the first one.
    QString pagePath() const;

private:
    QGroupBox* buildFrame(IMDbSearch::Kind kind);
    void runSearch();
    int currentKind() const;

    QTreeWidget* m_list = nullptr; // lvwIMDb
    std::array<QGroupBox*, IMDbSearch::kKinds> m_frames{};
    std::array<QLineEdit*, IMDbSearch::kKinds> m_boxes{};
    std::array<QComboBox*, IMDbSearch::kKinds> m_choices{};
    QComboBox* m_day = nullptr;
    QComboBox* m_month = nullptr;
    QPushButton* m_search = nullptr;
    // Private to this user, removed with the page when the program ends.
    std::unique_ptr<QTemporaryDir> m_pages;
};

} // namespace kestrova
