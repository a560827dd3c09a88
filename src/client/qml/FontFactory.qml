pragma Singleton
import QtQml

QtObject {}
