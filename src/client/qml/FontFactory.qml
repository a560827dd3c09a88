pragma Singleton
import QtQuick

QtObject {
    property FontLoader awesomeSolid: FontLoader {}
}
