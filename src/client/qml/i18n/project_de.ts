<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AccountSettingsView</name>
    <message>
        <source>Acknowledgements</source>
        <translation type="vanished">Danksagungen</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation type="vanished">Datenschutzerklärung</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation type="vanished">Nutzungsbedingungen</translation>
    </message>
    <message>
        <source>Username: %1 </source>
        <translation type="vanished">Benutzername: %1</translation>
    </message>
</context>
<context>
    <name>ConnectionParametersSettingsMainView</name>
    <message>
        <source>Add DNS server</source>
        <translation type="vanished">DNS-Server hinzufügen</translation>
    </message>
    <message>
        <source>MTU default</source>
        <translation type="vanished">Standard-MTU</translation>
    </message>
</context>
<context>
    <name>DNSPopup</name>
    <message>
        <source>Add custom DNS server</source>
        <translation type="vanished">Eigenen DNS-Server hinzufügen</translation>
    </message>
    <message>
        <source>DNS server IPv4 or IPv6</source>
        <translation type="vanished">IPv4- oder IPv6-DNS-Server eingeben</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>QARN</source>
        <translation>QARN</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 %2% load</source>
        <translation>%1 %2% Auslastung</translation>
    </message>
    <message>
        <source>%1 OFFLINE</source>
        <translation>%1 OFFLINE</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Internal error: can&apos;t parse &apos;%1&apos; line</source>
        <translation>Interner Fehler: Die Zeile &apos;%1&apos; kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>No errors</source>
        <translation>Keine Fehler</translation>
    </message>
    <message>
        <source>Error unknown</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>QarnComboBox</name>
    <message>
        <source>Choose the best server automatically</source>
        <translation type="vanished">Automatisch den besten Server</translation>
    </message>
    <message>
        <source>Choose the best server in %1</source>
        <translation type="vanished">Bester Server in %1</translation>
    </message>
    <message>
        <source>Choose the best entry server automatically</source>
        <translation type="vanished">Automatisch den besten Eingangsserver</translation>
    </message>
    <message>
        <source>Choose the best exit server automatically</source>
        <translation type="vanished">Automatisch den besten Ausgangsserver</translation>
    </message>
    <message>
        <source>Choose the best entry server in %1</source>
        <translation type="vanished">Bester Eingangsserver in %1</translation>
    </message>
    <message>
        <source>Choose the best exit server in %1</source>
        <translation type="vanished">Bester Ausgangsserver in %1</translation>
    </message>
</context>
<context>
    <name>Qarnet::AddonListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Wird aktualisiert...</translation>
    </message>
</context>
<context>
    <name>Qarnet::Application</name>
    <message>
        <source>Enjoy your privacy! You are now browsing the internet completely anonymously.</source>
        <translation type="vanished">Genießen Sie Ihre Privatsphäre! Sie surfen jetzt sicher im Internet.</translation>
    </message>
    <message>
        <source>Reconnected to QARN after keys regeneration!</source>
        <translation type="vanished">Nach der Neuerzeugung der WireGuard-Schlüssel wieder mit QARN verbunden.</translation>
    </message>
</context>
<context>
    <name>Qarnet::DataCenterListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Wird aktualisiert...</translation>
    </message>
    <message>
        <source>(%1 ms)</source>
        <translation>(%1 ms)</translation>
    </message>
</context>
<context>
    <name>Qarnet::NetworkApi</name>
    <message>
        <source>Sweden</source>
        <translation>Schweden</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::QarnProcess</name>
    <message>
        <source>Too many key generations. Key regeneration will be available in 20 minutes.</source>
        <translation>Zu viele Schlüsselerzeugungen. Bitte warten Sie 20 Minuten, bevor Sie es erneut versuchen.</translation>
    </message>
    <message>
        <source>You cannot have more than %1 public keys. &lt;br&gt;Check </source>
        <translation>Sie haben die Grenze von %1 WireGuard-Schlüsseln erreicht. Entfernen Sie nicht mehr benötigte Schlüssel und prüfen Sie dann erneut. &lt;br&gt;Verwalten Sie Ihre Schlüssel auf der </translation>
    </message>
    <message>
        <source>QARN keys control page</source>
        <translation>QARN-Schlüsselverwaltungsseite</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::Statistic</name>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Mbit/s</source>
        <translation>Mbit/s</translation>
    </message>
</context>
<context>
    <name>Qarnet::QmlApp</name>
    <message>
        <source>/en/faq/client/explanation-killswitch</source>
        <translation>/de/faq/client/erklaerung-killswitch</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-prevent-dns-leaks</source>
        <translation>/de/faq/client/erklaerung-dns-lecks-verhindern</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-connect-to-qarn-when-client-starts</source>
        <translation>/de/faq/client/erklaerung-beim-start-des-clients-mit-qarn-verbinden</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-display-verbose-message-upon-connection</source>
        <translation>/de/faq/client/erklaerung-ausfuehrliche-meldung-beim-verbinden-anzeigen</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-minimize-to-system-tray</source>
        <translation>/de/faq/client/erklaerung-in-den-infobereich-minimieren</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-start-minimized</source>
        <translation>/de/faq/client/erklaerung-minimiert-starten</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-tcp-443</source>
        <translation>/de/faq/client/verbinden-ueber-tcp-443</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-ipv6</source>
        <translation>/de/faq/client/erklaerung-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-launch-on-startup</source>
        <translation>/de/faq/client/erklaerung-beim-systemstart-starten</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-notifications</source>
        <translation>/de/faq/client/erklaerung-benachrichtigungen-aktivieren</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-beta-updates</source>
        <translation>/de/faq/client/erklaerung-beta-updates-erhalten</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-compression</source>
        <translation>/de/faq/client/erklaerung-komprimierung</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-high-resolution-support</source>
        <translation>/de/faq/client/erklaerung-unterstuetzung-fuer-hohe-aufloesung-aktivieren</translation>
    </message>
    <message>
        <source>/en/account/forgot</source>
        <translation>/de/account/forgot</translation>
    </message>
    <message>
        <source>/en/pricing</source>
        <translation>/de/pricing</translation>
    </message>
    <message>
        <source>/en/faq/functionality/how-do-i-disable-ipv6</source>
        <translation>/de/faq/funktionen/wie-deaktiviere-ich-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-strongest-encryption</source>
        <translation>/de/faq/client/erklaerung-staerkste-verschluesselung-verwenden</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-recommended-encryption</source>
        <translation>/de/faq/client/erklaerung-empfohlene-verschluesselungssuite-verwenden</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-attach-logs-and-diagnostic-data</source>
        <translation>/de/faq/client/erklaerung-protokolle-und-diagnosedaten-anhaengen</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-wireguard</source>
        <translation>/de/faq/client/verbinden-mit-wireguard</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-openvpn</source>
        <translation>/de/faq/client/verbinden-mit-openvpn</translation>
    </message>
    <message>
        <source>/en/faq/client/dark-mode</source>
        <translation>/de/faq/client/dunkelmodus</translation>
    </message>
    <message>
        <source>/en/faq/client/mtu</source>
        <translation>/de/faq/client/erklaerung-mtu</translation>
    </message>
    <message>
        <source>/en/faq/client/desktop-regenerate-every</source>
        <translation>/de/faq/client/desktop-schluessel-regelmaessig-neu-erzeugen</translation>
    </message>
    <message>
        <source>/en/tos</source>
        <translation>/de/tos</translation>
    </message>
    <message>
        <source>/en/privacypolicy</source>
        <translation>/de/privacypolicy</translation>
    </message>
    <message>
        <source>/en/transparency</source>
        <translation>/de/transparency</translation>
    </message>
    <message>
        <source>/acknowledgments/desktop.txt</source>
        <translation>/acknowledgments/desktop.txt</translation>
    </message>
</context>
<context>
    <name>Qarnet::TrayIcon</name>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Anzeigen</translation>
    </message>
    <message>
        <source>&amp;Disable killswitch</source>
        <translation>Killswitch &amp;deaktivieren</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>Qarnet::UserInfo</name>
    <message>
        <source>No add-on</source>
        <translation>Kein Add-on</translation>
    </message>
    <message>
        <source>Public IPv4</source>
        <translation>Öffentliche IPv4</translation>
    </message>
    <message>
        <source>Multihop</source>
        <translation>Multihop</translation>
    </message>
</context>
<context>
    <name>ServerSelector</name>
    <message>
        <source>Enter country name or city name...</source>
        <translation type="vanished">Nach Land oder Region suchen...</translation>
    </message>
    <message>
        <source>Enter country name...</source>
        <translation type="vanished">Nach Land suchen...</translation>
    </message>
</context>
<context>
    <name>SettingsBody</name>
    <message>
        <source>Activate killswitch on system boot</source>
        <translation type="vanished">Killswitch immer aktiv</translation>
    </message>
    <message>
        <source>Enable killswitch while app is running</source>
        <translation type="vanished">Killswitch aktivieren, solange eine Verbindung besteht</translation>
    </message>
</context>
<context>
    <name>SpeedText</name>
    <message>
        <source>Kb/s</source>
        <translation>Kb/s</translation>
    </message>
    <message>
        <source>Mb/s</source>
        <translation>Mb/s</translation>
    </message>
    <message>
        <source>Gb/s</source>
        <translation>Gb/s</translation>
    </message>
</context>
<context>
    <name>VpnPage</name>
    <message>
        <source>from</source>
        <translation type="vanished">über</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Clean KillSwitch and DnsChecker.</source>
        <translation>Killswitch und DNS-Prüfung bereinigen.</translation>
    </message>
    <message>
        <source>Run WebSocket server.</source>
        <translation>WebSocket-Server starten.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="vanished">Erneut prüfen</translation>
    </message>
    <message>
        <source>VPN Info</source>
        <translation type="vanished">Schlüssel entfernen</translation>
    </message>
</context>
</TS>
