#pragma once

// The teacher's desk's words. The check, the records and everything they open, the drill maker, the
// class settings, the report on paper, the workbook and the commands' lines speak to an adult, so
// they speak kanji whatever notation the pupils read. A word that more than one of them shows is
// written here once, so that a column, a page, a sheet and a line that mean the same say the same.

#include <cstddef>

// The desk's captions that more than one window has (with an access key of each window's own).
inline constexpr const char* kCloseWord = "閉じる";
inline constexpr const char* kShuffleWord = "順番をまぜる";
inline constexpr const char* kReadingResults = "結果ファイルを読んでいます...";

// What is drilled.
inline constexpr const char* kAdditionWord = "足し算";
inline constexpr const char* kSubtractionWord = "引き算";
inline constexpr const char* kProblemFileWord = "問題ファイル";

// The figures of runs.
inline constexpr const char* kWhenWord = "日時";
inline constexpr const char* kProblemsWord = "問題";
inline constexpr const char* kFirstTryWord = "1回で正解";
// The share of problems right at the first try.
inline constexpr const char* kPercentWord = "正答率";
inline constexpr const char* kMedianWord = "中央値（秒）";
inline constexpr const char* kTotalWord = "合計（秒）";
inline constexpr const char* kNoteWord = "備考";
inline constexpr const char* kNameWord = "名前";
inline constexpr const char* kRunsWord = "回数";
inline constexpr const char* kLastRunWord = "最後の記録";
inline constexpr const char* kTrendWord = "変化";
inline constexpr const char* kMostMissedWord = "よくまちがえる問題";
inline constexpr const char* kRecordsWord = "記録";
inline constexpr const char* kClassWord = "クラス";
inline constexpr const char* kPeriodWord = "期間";
inline constexpr const char* kAllRunsWord = "全部";
inline constexpr const char* kNoRunsInPeriod = "この期間の記録はありません";
inline constexpr const char* kNotListed = "名簿にない";
// The pupils' own practice, where the teacher offers it: the fluency score (the share of the set
// known, 0 to 100) and the stages of a fact of the set.
inline constexpr const char* kScoreWord = "すらすらスコア";
inline constexpr const char* kScoreChangeWord = "先週からの変化";
inline constexpr const char* kKnownWord = "覚えた";
inline constexpr const char* kLearningWord = "練習中";
inline constexpr const char* kNotYetWord = "まだ";
inline constexpr const char* kPracticeSetWord = "練習する問題";
// What the records window's tab and a pupil's page head the practice's matrices with.
inline constexpr const char* kKnownFactsTitle = "覚えた問題（すらすら）";
// The records chart's two series, on the screen and on paper.
inline constexpr const char* kPercentSeries = "正答率（%）";
inline constexpr const char* kMedianSeries = kMedianWord;

// The columns of a run's row: the records window's list, and the workbook's sheet of runs after the
// pupil's name. The last holds why a file does not count (RunNote).
inline constexpr const char* kRunColumns[]
    = { kWhenWord, kProblemsWord, kFirstTryWord, kPercentWord, kMedianWord, kTotalWord, kNoteWord };
// The columns of a class, a row per pupil: the records window's list, the class's page and the
// workbook's sheet of the class. kScore shows only where the teacher offers the practice, and then
// before kMissed, among the figures.
inline constexpr const char* kPupilColumns[] = { kNameWord, kRunsWord, kProblemsWord, kLastRunWord, kPercentWord,
    kTrendWord, kMedianWord, kMostMissedWord, kNoteWord, kScoreWord };
enum PupilColumn { kName, kRuns, kProblems, kLastRun, kPercent, kTrend, kMedian, kMissed, kPupilNote, kScore };

// The workbook's sheets.
inline constexpr const char* kRunsSheet = kRecordsWord;
inline constexpr const char* kAnswersSheet = "問題ごと";
inline constexpr const char* kClassSheet = kClassWord;
// Where the practice is offered: a row a pupil, their score, its change since the week before, the
// facts of the set by stage, the set's size and the day it is told as of.
inline constexpr const char* kFluencySheet = "すらすら";
inline constexpr const char* kFluencyColumns[]
    = { kScoreWord, kScoreChangeWord, "覚えた問題", kLearningWord, kNotYetWord, "練習する問題の数", "日付" };
