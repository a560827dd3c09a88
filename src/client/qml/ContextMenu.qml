import QtQuick
import QtQuick.Controls

Menu {
}
