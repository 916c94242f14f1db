import QtQuick

// Placeholder until the diff-styled output exists: takes the output and its file.
Item {
    property string output
    property string filePath
    implicitHeight: 0
}
