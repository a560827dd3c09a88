pragma Singleton
import QtQml

QtObject {
    readonly property QtObject awesomeSolid: QtObject { readonly property string name: "" }
}
