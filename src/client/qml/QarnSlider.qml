import QtQuick
import QtQuick.Controls

Slider {
}
