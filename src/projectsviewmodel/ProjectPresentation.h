#pragma once

#include <QString>

#include <optional>

namespace zorva::projectview {

// The token budget the files card measures the documents against.
inline constexpr qint64 tokenLimit = 5'000'000;
inline constexpr qint64 tokenWarning = tokenLimit * 4 / 5;

// 999 → "999", 12345 → "12 345" (a plain space groups), 2500000 → "2.5M";
// negative counts are plain digits.
QString formatTokenCount(qint64 count);

// "только что", "5 мин. назад", "3 ч. назад", "12 дн. назад" for a service
// date against `nowSeconds` (since the epoch); empty when the date is unreadable.
QString relativeTime(const QString& createdAt, double nowSeconds);

// The symbol of a document by its MIME type (case-sensitive substrings): the
// project page's set and the files sheet's set.
QString pageFileIcon(const std::optional<QString>& mimetype);
QString sheetFileIcon(const std::optional<QString>& mimetype);

// A file size in decimal units ("512 байт", "2 КБ", "1,5 МБ", "1,25 ГБ"), as
// the project page and its files sheet both show it.
QString fileSizeText(qint64 bytes);

// The token bar of the files card: the filled share (0…1) and whether the
// total is past the warning threshold.
double tokenBarFraction(qint64 total);
bool tokenBarWarning(qint64 total);
QString tokenBarText(qint64 total);

// The instructions sheet's rough estimate: characters as the user sees them,
// divided by 4, at least 1 (0 for an empty text).
qint64 instructionsTokenEstimate(const QString& text);

// The list screen's search: names containing the text case-insensitively
// (Cyrillic included); the text is used as typed, not trimmed.
bool matchesSearch(const QString& name, const QString& searchText);

// The create sheet: the name as sent, and whether it may be sent.
QString trimmedProjectName(const QString& name);
bool canCreateProject(const QString& name);

}  // namespace zorva::projectview
