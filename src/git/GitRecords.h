#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

namespace zorva {

enum class GitFileStatus { modified, added, deleted, renamed, untracked, conflicted };

enum class GitRemoteHost { github, gitlab, bitbucket, none };

// One entry of git's status. Identity is fresh on every read.
struct GitChangedFile {
  QUuid id;
  // The path to stage or unstage, relative to the top folder, exactly as the
  // file is named (no quoting). For a rename or copy: the new path.
  QString path;
  // The old path of a rename or copy; empty otherwise.
  QString origPath;
  GitFileStatus status = GitFileStatus::modified;
  bool isStaged = false;

  // git's way of naming a rename, "old -> new"; the path otherwise.
  QString displayPath() const;
  // The folder part of the path with a trailing "/", or empty.
  QString directory() const;
};

struct GitCommit {
  QString id;    // = hash
  QString hash;  // abbreviated
  QString message;
  QString author;
  QString date;  // relative, as git words it
  bool isHead = false;
  QStringList filesChanged;
  QString diffStat;
};

struct GitBranch {
  QString name;
  bool isCurrent = false;
  bool isRemote = false;
  bool operator==(const GitBranch&) const = default;
};

struct GitAheadBehind {
  int ahead = 0;
  int behind = 0;
  bool operator==(const GitAheadBehind&) const = default;
};

struct GitCommitDiff {
  QStringList files;
  QString diff;
};

// A host of the user's SSH configuration, listed under its alias.
struct SSHHost {
  QString name;
  QString hostname;
  bool operator==(const SSHHost&) const = default;
};

}  // namespace zorva
