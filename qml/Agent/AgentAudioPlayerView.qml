import QtQuick

// Placeholder until the agent's audio player exists: takes the file only.
Item {
    property string filePath
    implicitHeight: 0
}
