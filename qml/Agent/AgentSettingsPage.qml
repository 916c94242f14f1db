import QtQuick

// Placeholder until the agent settings page exists.
Item {
}
