import QtQuick

// Placeholder until the embedded terminal exists: takes the folder only.
Item {
    property string workingDirectory
}
