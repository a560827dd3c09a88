import QtQuick
import QtQuick.Controls

TextArea {
    readonly property Item edit: this
    signal enteredMessageChecked(int value)
    height: 210
    wrapMode: TextEdit.Wrap
}
