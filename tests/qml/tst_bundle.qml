import QtQuick
import QtTest

// Every document of the interface compiles and loads on the stand-ins.
TestCase {
    name: "Bundle"
    when: windowShown

    function test_documents_data() {
        const docs = ["main", "TabWidget", "TabItem", "WarningPopup", "AutoClosePopup", "WgKeysWarningPopup",
            "ExitPopup", "UpdatePopup", "LoginPage", "LoginBody", "RenewSubscriptionPage", "LocationSelectionPage",
            "ServerSelector", "ProcessPage", "VpnPage", "FeatureWidget", "FeatureItem", "features/DnsFeature",
            "SettingsPage", "SettingsBody", "SettingsListView", "settings/GeneralSettingsView",
            "settings/ProtocolSettingsListView", "settings/ConnectionSettingsView",
            "settings/WireguardSettingsView", "settings/ConnectionParametersSettingsMainView",
            "settings/AccountSettingsView", "DNSPopup", "StatisticsPage", "StatisticsDataRow", "CanvasChart",
            "SupportPage", "VotingPopup", "VotingButton", "QarnEventsListener", "features/DnsState",
            "QARNWebSocket", "QarnComboBox", "QarnPopup", "QarnLabel", "FooterLabel", "HeaderLabel",
            "CenteredLabel", "ErrorLabel", "QarnLinkLabel", "QarnLink", "FaqLink", "QarnButton",
            "QarnButtonSecondary", "BusyButton", "ConnectionButton", "FooterButton", "CloseButton",
            "QarnBusyIndicator", "QarnProgressBar", "QarnSlider", "QarnSwitch", "QarnTextField", "QarnTextArea",
            "ContextMenu", "LogoImage"]
        return docs.map(d => ({ tag: d, url: "qrc:/qml/" + d + ".qml" }))
    }

    function test_documents(data) {
        const component = Qt.createComponent(data.url)
        compare(component.status, Component.Ready, component.errorString())
        const object = component.createObject(this)
        verify(object !== null, data.url)
        object.destroy()
    }
}
