import QtQuick

// Placeholder until the git panel exists: takes the folder and the count of finished tool calls.
Item {
    property string workingDirectory
    property int toolCallCount: 0
}
