<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nb_NO" sourcelanguage="en">
<context>
    <name>AccountSettingsView</name>
    <message>
        <source>Acknowledgements</source>
        <translation type="vanished">Anerkjennelser</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation type="vanished">Personvernerklæring</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation type="vanished">Vilkår for bruk</translation>
    </message>
    <message>
        <source>Username: %1 </source>
        <translation type="vanished">Brukernavn: %1</translation>
    </message>
</context>
<context>
    <name>ConnectionParametersSettingsMainView</name>
    <message>
        <source>Add DNS server</source>
        <translation type="vanished">Legg til en DNS-server</translation>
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
        <translation type="vanished">Legg til en egen DNS-server</translation>
    </message>
    <message>
        <source>DNS server IPv4 or IPv6</source>
        <translation type="vanished">Skriv inn en DNS-server (IPv4 eller IPv6)</translation>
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
        <translation>%1 %2% belastning</translation>
    </message>
    <message>
        <source>%1 OFFLINE</source>
        <translation>%1 FRAKOBLET</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Vindu</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Lukk</translation>
    </message>
    <message>
        <source>Internal error: can&apos;t parse &apos;%1&apos; line</source>
        <translation>Intern feil: kan ikke tolke linjen &apos;%1&apos;</translation>
    </message>
    <message>
        <source>No errors</source>
        <translation>Ingen feil</translation>
    </message>
    <message>
        <source>Error unknown</source>
        <translation>Ukjent feil</translation>
    </message>
</context>
<context>
    <name>QarnComboBox</name>
    <message>
        <source>Choose the best server automatically</source>
        <translation type="vanished">Beste server automatisk</translation>
    </message>
    <message>
        <source>Choose the best server in %1</source>
        <translation type="vanished">Beste server i %1</translation>
    </message>
    <message>
        <source>Choose the best entry server automatically</source>
        <translation type="vanished">Beste inngangsserver automatisk</translation>
    </message>
    <message>
        <source>Choose the best exit server automatically</source>
        <translation type="vanished">Beste utgangsserver automatisk</translation>
    </message>
    <message>
        <source>Choose the best entry server in %1</source>
        <translation type="vanished">Beste inngangsserver i %1</translation>
    </message>
    <message>
        <source>Choose the best exit server in %1</source>
        <translation type="vanished">Beste utgangsserver i %1</translation>
    </message>
</context>
<context>
    <name>Qarnet::AddonListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Oppdaterer...</translation>
    </message>
</context>
<context>
    <name>Qarnet::Application</name>
    <message>
        <source>Enjoy your privacy! You are now browsing the internet completely anonymously.</source>
        <translation type="vanished">Nyt personvernet ditt! Du surfer nå trygt på internett.</translation>
    </message>
    <message>
        <source>Reconnected to QARN after keys regeneration!</source>
        <translation type="vanished">Koblet til QARN igjen etter at WireGuard-nøklene ble generert på nytt.</translation>
    </message>
</context>
<context>
    <name>Qarnet::DataCenterListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Oppdaterer...</translation>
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
        <translation>Sverige</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::QarnProcess</name>
    <message>
        <source>Too many key generations. Key regeneration will be available in 20 minutes.</source>
        <translation>For mange nøkkelgenereringer. Vent 20 minutter før du prøver igjen.</translation>
    </message>
    <message>
        <source>You cannot have more than %1 public keys. &lt;br&gt;Check </source>
        <translation>Du har nådd grensen på %1 WireGuard-nøkler. Fjern nøkler du ikke lenger bruker, og sjekk deretter på nytt. &lt;br&gt;Administrer nøklene dine på </translation>
    </message>
    <message>
        <source>QARN keys control page</source>
        <translation>QARN-siden for nøkkelbehandling</translation>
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
        <translation>/no/faq/klient/forklaring-killswitch</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-prevent-dns-leaks</source>
        <translation>/no/faq/klient/forklaring-forhindre-dns-lekkasjer</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-connect-to-qarn-when-client-starts</source>
        <translation>/no/faq/klient/forklaring-koble-til-qarn-nar-klienten-starter</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-display-verbose-message-upon-connection</source>
        <translation>/no/faq/klient/forklaring-vis-detaljert-melding-ved-tilkobling</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-minimize-to-system-tray</source>
        <translation>/no/faq/klient/forklaring-minimer-til-systemstatusfeltet</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-start-minimized</source>
        <translation>/no/faq/klient/forklaring-start-minimert</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-tcp-443</source>
        <translation>/no/faq/klient/koble-til-med-tcp-443</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-ipv6</source>
        <translation>/no/faq/klient/forklaring-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-launch-on-startup</source>
        <translation>/no/faq/klient/forklaring-start-ved-oppstart</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-notifications</source>
        <translation>/no/faq/klient/forklaring-aktiver-varsler</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-beta-updates</source>
        <translation>/no/faq/klient/forklaring-motta-betaoppdateringer</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-compression</source>
        <translation>/no/faq/klient/forklaring-komprimering</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-high-resolution-support</source>
        <translation>/no/faq/klient/forklaring-aktiver-stotte-for-hoy-opplosning</translation>
    </message>
    <message>
        <source>/en/account/forgot</source>
        <translation>/no/account/forgot</translation>
    </message>
    <message>
        <source>/en/pricing</source>
        <translation>/no/pricing</translation>
    </message>
    <message>
        <source>/en/faq/functionality/how-do-i-disable-ipv6</source>
        <translation>/no/faq/funksjoner/hvordan-deaktiverer-jeg-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-strongest-encryption</source>
        <translation>/no/faq/klient/forklaring-bruk-sterkeste-kryptering</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-recommended-encryption</source>
        <translation>/no/faq/klient/forklaring-bruk-anbefalt-krypteringspakke</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-attach-logs-and-diagnostic-data</source>
        <translation>/no/faq/klient/forklaring-legg-ved-logger-og-diagnosedata</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-wireguard</source>
        <translation>/no/faq/klient/koble-til-med-wireguard</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-openvpn</source>
        <translation>/no/faq/klient/koble-til-med-openvpn</translation>
    </message>
    <message>
        <source>/en/faq/client/dark-mode</source>
        <translation>/no/faq/klient/mork-modus</translation>
    </message>
    <message>
        <source>/en/faq/client/mtu</source>
        <translation>/no/faq/klient/forklaring-mtu</translation>
    </message>
    <message>
        <source>/en/faq/client/desktop-regenerate-every</source>
        <translation>/no/faq/klient/datamaskin-generer-nokler-pa-nytt</translation>
    </message>
    <message>
        <source>/en/tos</source>
        <translation>/no/tos</translation>
    </message>
    <message>
        <source>/en/privacypolicy</source>
        <translation>/no/privacypolicy</translation>
    </message>
    <message>
        <source>/en/transparency</source>
        <translation>/no/transparency</translation>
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
        <translation>&amp;Koble fra</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Koble til</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Vis</translation>
    </message>
    <message>
        <source>&amp;Disable killswitch</source>
        <translation>&amp;Deaktiver killswitch</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Avslutt</translation>
    </message>
</context>
<context>
    <name>Qarnet::UserInfo</name>
    <message>
        <source>No add-on</source>
        <translation>Ingen tillegg</translation>
    </message>
    <message>
        <source>Public IPv4</source>
        <translation>Offentlig IPv4</translation>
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
        <translation type="vanished">Søk etter land eller region...</translation>
    </message>
    <message>
        <source>Enter country name...</source>
        <translation type="vanished">Søk etter land...</translation>
    </message>
</context>
<context>
    <name>SettingsBody</name>
    <message>
        <source>Activate killswitch on system boot</source>
        <translation type="vanished">Killswitch alltid på</translation>
    </message>
    <message>
        <source>Enable killswitch while app is running</source>
        <translation type="vanished">Aktiver killswitch når du er tilkoblet</translation>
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
        <translation type="vanished">via</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Clean KillSwitch and DnsChecker.</source>
        <translation>Rydd opp killswitch og DNS-kontroll.</translation>
    </message>
    <message>
        <source>Run WebSocket server.</source>
        <translation>Kjør WebSocket-serveren.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="vanished">Sjekk på nytt</translation>
    </message>
    <message>
        <source>VPN Info</source>
        <translation type="vanished">Fjern nøkler</translation>
    </message>
</context>
</TS>
